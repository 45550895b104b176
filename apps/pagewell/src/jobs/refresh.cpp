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

// Each part is one call at a time, shared by every refresh that asks while it runs. A print
// server that keeps a call going (until the call's own bound cuts it off) or a scanner library
// that hangs (nothing can interrupt it) then holds one thread per part, however often the user
// refreshes, rather than one more each time.
template <typename T>
SharedDeadlineCall<Part<T>>& shared_part(const char* thread_name, Part<T> (*call)()) {
    // One per instantiation: each part has its own answer type.
    static SharedDeadlineCall<Part<T>> part(thread_name, call);
    return part;
}

}  // namespace

std::chrono::milliseconds refresh_limit() { return std::chrono::milliseconds(limit_ms.load()); }

void set_refresh_limit(std::chrono::milliseconds limit) { limit_ms.store(limit.count()); }

model::DeviceSnapshot failed_snapshot(const std::string& why) {
    return model::DeviceSnapshot{std::unexpected(why), std::unexpected(why), std::unexpected(why)};
}

void run_refresh(vask_ui::channel::Sender<model::DeviceSnapshot> sender) {
    const Clock::time_point deadline = Clock::now() + refresh_limit();
    auto& scanners = shared_part<std::vector<hp::ScannerDevice>>("vask-scanner-lookup", &hp::scanners);
    auto& queues = shared_part<std::vector<hp::PrintQueue>>("vask-refresh-queues", &hp::queues);
    auto& jobs = shared_part<std::vector<hp::PrintJob>>("vask-refresh-jobs", &hp::jobs);
    // Asked all at once, then waited for in turn.
    const auto scanner_call = scanners.current();
    const auto queue_call = queues.current();
    const auto job_call = jobs.current();
    model::DeviceSnapshot snapshot;
    snapshot.scanners = or_failure(scanner_call.wait_until(deadline), "scanners");
    snapshot.queues = or_failure(queue_call.wait_until(deadline), "print server");
    snapshot.jobs = or_failure(job_call.wait_until(deadline), "print server");
    sender.send(std::move(snapshot));  // nobody may be waiting any more; that is fine
}

}  // namespace pagewell::jobs
