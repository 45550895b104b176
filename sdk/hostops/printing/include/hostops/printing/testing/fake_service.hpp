/*
 * Test code stores an answer in a slot through a setter, and the overridden operations read it
 * back through one private helper that logs the call and copies the slot. The three listings,
 * driverless discovery and scanning have a slot apiece, while the operations returning a bare
 * Status share one. One mutex guards both slots and log, so a test may change answers or read the
 * log while other threads are calling. Answers are not used up: a slot keeps its value until it is
 * set again.
 */
#pragma once

// A Service for tests of code that uses the print and scan service: each answer is set by the
// test, and every call is recorded. Thread-safe, since the program calls from background
// threads.
//
//   auto fake = std::make_shared<hostops::printing::testing::FakeService>();
//   fake->set_queues({queue});
//   hostops::printing::install_service(fake);   // ... and install_service(nullptr) afterwards
//   EXPECT_EQ(fake->calls_of("set_default").at(0).args, (std::vector<std::string>{"Studio"}));

#include <mutex>
#include <string>
#include <vector>

#include "hostops/printing/service.hpp"

namespace hostops::printing::testing {

struct FakeCall {
    std::string operation;          // "queues", "set_enabled", ...
    std::vector<std::string> args;  // in order; booleans "true"/"false", numbers in decimal
    // Lets a test compare a whole recorded call, operation and arguments together, in one
    // expectation.
    bool operator==(const FakeCall&) const = default;
};

class FakeService : public Service {
public:
    void set_queues(Result<std::vector<PrintQueue>> v) { set(queues_, std::move(v)); }
    void set_jobs(Result<std::vector<PrintJob>> v) { set(jobs_, std::move(v)); }
    void set_scanners(Result<std::vector<ScannerDevice>> v) { set(scanners_, std::move(v)); }
    void set_discovered(Result<std::vector<DiscoveredPrinter>> v) { set(discovered_, std::move(v)); }
    void set_scan_result(Result<std::vector<std::uint8_t>> v) { set(scan_, std::move(v)); }
    // The answer of every operation that returns only success or failure.
    void set_status(Status v) { set(status_, std::move(v)); }

    std::vector<FakeCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Keeps call order among the matches. An operation that was never called gives an empty
    // vector, so `.at(0)` on it throws.
    std::vector<FakeCall> calls_of(std::string_view operation) const {
        std::lock_guard lock(mutex_);
        std::vector<FakeCall> out;
        for (const auto& c : calls_) {
            if (c.operation == operation) out.push_back(c);
        }
        return out;
    }
    // Forgets the recorded calls only; the answers set so far stay in force.
    void clear_calls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    Result<std::vector<PrintQueue>> queues() override { return answer("queues", {}, queues_); }
    Result<std::vector<PrintJob>> jobs() override { return answer("jobs", {}, jobs_); }
    Result<std::vector<ScannerDevice>> scanners() override { return answer("scanners", {}, scanners_); }
    Result<std::vector<DiscoveredPrinter>> discover_driverless() override {
        return answer("discover_driverless", {}, discovered_);
    }
    Status add_driverless(std::string_view uri, std::string_view name) override {
        // The views are copied into strings because the log outlives the caller's buffers.
        return answer("add_driverless", {std::string(uri), std::string(name)}, status_);
    }
    Status set_default(std::string_view queue) override {
        return answer("set_default", {std::string(queue)}, status_);
    }
    Status set_enabled(std::string_view queue, bool enabled) override {
        return answer("set_enabled", {std::string(queue), enabled ? "true" : "false"}, status_);
    }
    Status cancel_job(std::string_view job_id) override {
        return answer("cancel_job", {std::string(job_id)}, status_);
    }
    Status retry_job(std::string_view job_id) override {
        return answer("retry_job", {std::string(job_id)}, status_);
    }
    Status print_document(std::string_view queue, const std::filesystem::path& file, std::uint16_t copies,
                          bool two_sided) override {
        // Nothing is checked or opened here: a missing file or 0 copies is logged and answered
        // like any other. Two copies on both sides of "/tmp/a.pdf" to "Studio" log as {"Studio",
        // "/tmp/a.pdf", "2", "true"}.
        return answer("print_document",
                      {std::string(queue), file.string(), std::to_string(copies), two_sided ? "true" : "false"},
                      status_);
    }
    Result<std::vector<std::uint8_t>> scan_page(std::string_view scanner_id, const ScanSettings& s) override {
        // The enums are logged as their integer values, so expectations must cast them to int in
        // the same way.
        return answer("scan_page",
                      {std::string(scanner_id), std::to_string(s.dpi),
                       std::to_string(static_cast<int>(s.color_mode)),
                       std::to_string(static_cast<int>(s.paper_source))},
                      scan_);
    }

private:
    template <typename T>
    void set(T& slot, T value) {
        std::lock_guard lock(mutex_);
        slot = std::move(value);
    }
    // Logs the call even when the answer is an error. Logging and copying share one lock, so the
    // log's order is also the order in which answers were taken. `slot` is a reference so that it
    // is read only once the lock is held.
    template <typename T>
    T answer(std::string operation, std::vector<std::string> args, const T& slot) {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::move(operation), std::move(args)});
        return slot;
    }

    mutable std::mutex mutex_;
    std::vector<FakeCall> calls_;
    Result<std::vector<PrintQueue>> queues_ = std::vector<PrintQueue>{};
    Result<std::vector<PrintJob>> jobs_ = std::vector<PrintJob>{};
    Result<std::vector<ScannerDevice>> scanners_ = std::vector<ScannerDevice>{};
    Result<std::vector<DiscoveredPrinter>> discovered_ = std::vector<DiscoveredPrinter>{};
    // Starts as a failure, unlike the empty lists above, so a test that scans must supply its page
    // first.
    Result<std::vector<std::uint8_t>> scan_ = std::unexpected(std::string("no scan result set"));
    Status status_ = {};
};

}  // namespace hostops::printing::testing
