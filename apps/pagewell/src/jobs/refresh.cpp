#include "jobs/refresh.hpp"

#include "hostops/printing/printing.hpp"

namespace pagewell::jobs {

void run_refresh(vask_ui::channel::Sender<surface::DeviceSnapshot> sender) {
    surface::DeviceSnapshot snapshot;
    snapshot.queues = hostops::printing::queues();
    snapshot.jobs = hostops::printing::jobs();
    snapshot.scanners = hostops::printing::scanners();
    sender.send(std::move(snapshot));  // nobody may be waiting any more; that is fine
}

}  // namespace pagewell::jobs
