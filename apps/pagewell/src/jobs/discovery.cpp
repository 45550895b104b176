/*
 * The lookup runs to its end on the calling thread before anything is sent.
 */
#include "jobs/discovery.hpp"

#include "hostops/printing/printing.hpp"

namespace pagewell::jobs {

void run_discovery(MessageSender sender) {
    sender.send(model::msg::DiscoveryFinished{hostops::printing::discover_driverless()});
}

}  // namespace pagewell::jobs
