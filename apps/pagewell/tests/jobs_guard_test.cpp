// A job whose work throws, whether a standard exception such as running out of memory or
// anything else, answers with its own failure; the program goes on.

#include <gtest/gtest.h>

#include <future>
#include <new>

#include "jobs/refresh.hpp"
#include "jobs/spawn.hpp"
#include "jobs/start.hpp"
#include "jobs_fixtures.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;
namespace msg = model::msg;

struct NotAnException {};

enum class Throws { OutOfMemory, NonStandard };

[[noreturn]] void throw_one(Throws kind) {
    if (kind == Throws::OutOfMemory) throw std::bad_alloc();
    throw NotAnException{};
}

// Every call into the print and scan service throws.
class ThrowingService : public hp::testing::FakeService {
public:
    Throws kind = Throws::OutOfMemory;
    hp::Result<std::vector<hp::PrintQueue>> queues() override { throw_one(kind); }
    hp::Result<std::vector<hp::PrintJob>> jobs() override { throw_one(kind); }
    hp::Result<std::vector<hp::ScannerDevice>> scanners() override { throw_one(kind); }
    hp::Result<std::vector<hp::DiscoveredPrinter>> discover_driverless() override { throw_one(kind); }
    hp::Status add_driverless(std::string_view, std::string_view) override { throw_one(kind); }
    hp::Status set_default(std::string_view) override { throw_one(kind); }
    hp::Status set_enabled(std::string_view, bool) override { throw_one(kind); }
    hp::Status cancel_job(std::string_view) override { throw_one(kind); }
    hp::Status retry_job(std::string_view) override { throw_one(kind); }
    hp::Status print_document(std::string_view, const std::filesystem::path&, std::uint16_t, bool) override {
        throw_one(kind);
    }
    hp::Result<std::vector<std::uint8_t>> scan_page(std::string_view, const hp::ScanSettings&) override {
        throw_one(kind);
    }
};

const model::OutcomeTexts kTexts{"ok", "ok body", "Could not do it", "Try again later."};

struct ThrowingJob {
    const char* name;
    std::function<bool(MessageSender)> start;
    std::function<bool(const model::SurfaceMessage&)> is_its_failure;
};

bool notice_failure(const model::SurfaceMessage& m) {
    auto* finished = std::get_if<msg::OperationFinished>(&m);
    return finished && finished->notice == kTexts.failure_notice();
}

std::vector<ThrowingJob> throwing_jobs() {
    return {
        {"add printer", [](MessageSender s) { return start_add_printer(std::move(s), "ipps://a/ipp", "A", kTexts); },
         notice_failure},
        {"default printer", [](MessageSender s) { return start_set_default(std::move(s), "A", kTexts); },
         notice_failure},
        {"pause printer", [](MessageSender s) { return start_set_enabled(std::move(s), "A", false, kTexts); },
         notice_failure},
        {"cancel job", [](MessageSender s) { return start_cancel_job(std::move(s), "A-1", kTexts); }, notice_failure},
        {"retry job", [](MessageSender s) { return start_retry_job(std::move(s), "A-1", kTexts); }, notice_failure},
        {"print document",
         [](MessageSender s) { return start_print_document(std::move(s), "A", "/tmp/a.pdf", 1, false, kTexts); },
         notice_failure},
        {"discovery", [](MessageSender s) { return start_discovery(std::move(s)); },
         [](const model::SurfaceMessage& m) {
             auto* found = std::get_if<msg::DiscoveryFinished>(&m);
             return found && !found->result.has_value();
         }},
        {"scan",
         [](MessageSender s) { return start_scan(std::move(s), "test:0", "eng", "English", hp::ScanSettings{}); },
         [](const model::SurfaceMessage& m) {
             auto* scanned = std::get_if<msg::ScanFinished>(&m);
             return scanned && !scanned->result.has_value();
         }},
    };
}

class JobThatThrows : public WithService<ThrowingService>, public ::testing::WithParamInterface<Throws> {};

TEST_P(JobThatThrows, AnswersWithItsFailureAndTheProgramGoesOn) {
    service->kind = GetParam();
    for (const ThrowingJob& job : throwing_jobs()) {
        SCOPED_TRACE(job.name);
        auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
        ASSERT_TRUE(job.start(std::move(tx)));
        std::optional<model::SurfaceMessage> answer = wait_for(rx, std::chrono::seconds(20));
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(job.is_its_failure(*answer));
    }
}

TEST_P(JobThatThrows, ARefreshReportsEveryPartThatThrewAsThatPartsFailure) {
    service->kind = GetParam();
    auto [tx, rx] = vask_ui::channel::make_channel<model::DeviceSnapshot>();
    ASSERT_TRUE(start_refresh(std::move(tx)));
    std::optional<model::DeviceSnapshot> snapshot = wait_for(rx, std::chrono::seconds(20));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->queues.has_value());
    EXPECT_FALSE(snapshot->jobs.has_value());
    EXPECT_FALSE(snapshot->scanners.has_value());
}

INSTANTIATE_TEST_SUITE_P(Exceptions, JobThatThrows, ::testing::Values(Throws::OutOfMemory, Throws::NonStandard),
                         [](const auto& info) {
                             return info.param == Throws::OutOfMemory ? "BadAlloc" : "NonStandard";
                         });

TEST(SpawnJob, WhatTheBodyThrowsReachesItsFailureAsText) {
    struct Case {
        const char* name;
        std::function<void()> body;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"out of memory", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
        {"a standard error", [] { throw std::runtime_error("frame too large"); }, "frame too large"},
        {"not an exception", [] { throw NotAnException{}; }, "an unknown failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reported = std::make_shared<std::promise<std::string>>();
        ASSERT_TRUE(spawn_job("vask-test-job", c.body,
                              [reported](std::string_view why) { reported->set_value(std::string(why)); }));
        auto future = reported->get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(future.get(), c.reason);
    }
}

TEST(SpawnJob, AFailureThatThrowsTooEndsTheThreadQuietly) {
    auto reached = std::make_shared<std::promise<void>>();
    ASSERT_TRUE(spawn_job(
        "vask-test-job", [] { throw std::bad_alloc(); },
        [reached](std::string_view) {
            reached->set_value();
            throw std::bad_alloc();
        }));
    auto future = reached->get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Had the second throw escaped, the process would have ended before this next job ran.
    auto next = std::make_shared<std::promise<void>>();
    ASSERT_TRUE(spawn_job("vask-test-job", [next] { next->set_value(); }, [](std::string_view) {}));
    EXPECT_EQ(next->get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

}  // namespace
}  // namespace pagewell::jobs
