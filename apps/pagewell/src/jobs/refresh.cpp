#include "jobs/refresh.hpp"

#include <atomic>

#include "hostops/printing/printing.hpp"
#include "jobs/deadline_call.hpp"

namespace pagewell::jobs {

namespace hp = hostops::printing;

namespace {

std::atomic<std::chrono::milliseconds::rep> limit_ms{default_refresh_limit.count()};

template <typename T>
using Part = hp::Result<T>;

template <typename T>
Part<T> or_failure(std::optional<Part<T>> answer, const char* part) {
    if (answer) return std::move(*answer);
    return std::unexpected(std::string("no answer in time from the ") + part);
}

// The scanner library cannot be interrupted, so a lookup that hangs is shared by every later
// refresh rather than joined by another hung thread each time.
SharedDeadlineCall<Part<std::vector<hp::ScannerDevice>>>& scanner_lookup() {
    static SharedDeadlineCall<Part<std::vector<hp::ScannerDevice>>> lookup("vask-scanner-lookup",
                                                                           [] { return hp::scanners(); });
    return lookup;
}

}  // namespace

std::chrono::milliseconds refresh_limit() { return std::chrono::milliseconds(limit_ms.load()); }

void set_refresh_limit(std::chrono::milliseconds limit) { limit_ms.store(limit.count()); }

model::DeviceSnapshot failed_snapshot(const std::string& why) {
    return model::DeviceSnapshot{std::unexpected(why), std::unexpected(why), std::unexpected(why)};
}

void run_refresh(vask_ui::channel::Sender<model::DeviceSnapshot> sender) {
    const Clock::time_point deadline = Clock::now() + refresh_limit();
    // The print server's calls end by themselves within their own time-outs, so each refresh may
    // start its own; only the scanner lookup is shared.
    auto queues = DeadlineCall<Part<std::vector<hp::PrintQueue>>>::start("vask-refresh-queues",
                                                                          [] { return hp::queues(); });
    auto jobs = DeadlineCall<Part<std::vector<hp::PrintJob>>>::start("vask-refresh-jobs", [] { return hp::jobs(); });
    model::DeviceSnapshot snapshot;
    snapshot.scanners = or_failure(scanner_lookup().wait_until(deadline), "scanners");
    snapshot.queues = or_failure(queues.wait_until(deadline), "print server");
    snapshot.jobs = or_failure(jobs.wait_until(deadline), "print server");
    sender.send(std::move(snapshot));  // nobody may be waiting any more; that is fine
}

}  // namespace pagewell::jobs
