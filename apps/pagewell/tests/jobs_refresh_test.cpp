// A refresh answers within its limit whatever the print server and the scanner library do: a
// part that does not answer in time is that part's failure, and a call that hangs is waited for
// again by the next refresh instead of being joined by another.

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <set>
#include <type_traits>
#include <mutex>

#include "jobs/refresh.hpp"
#include "jobs_fixtures.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The named operations hang until the test lets them go; every entry is counted.
class HangingService : public hp::testing::FakeService {
public:
    void hang(std::string operation) {
        std::lock_guard lock(mutex_);
        hanging_.insert(std::move(operation));
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            hanging_.clear();
        }
        released_.notify_all();
    }
    int entered(const std::string& operation) {
        std::lock_guard lock(mutex_);
        return entered_[operation];
    }
    int left(const std::string& operation) {
        std::lock_guard lock(mutex_);
        return left_[operation];
    }
    hp::Result<std::vector<hp::PrintQueue>> queues() override {
        return pass("queues", [&] { return FakeService::queues(); });
    }
    hp::Result<std::vector<hp::PrintJob>> jobs() override {
        return pass("jobs", [&] { return FakeService::jobs(); });
    }
    hp::Result<std::vector<hp::ScannerDevice>> scanners() override {
        return pass("scanners", [&] { return FakeService::scanners(); });
    }

private:
    template <typename Answer>
    std::invoke_result_t<Answer> pass(const std::string& operation, Answer answer) {
        {
            std::unique_lock lock(mutex_);
            ++entered_[operation];
            released_.wait(lock, [&] { return !hanging_.contains(operation); });
        }
        auto result = answer();
        std::lock_guard lock(mutex_);
        ++left_[operation];
        return result;
    }
    std::mutex mutex_;
    std::condition_variable released_;
    std::set<std::string> hanging_;
    std::map<std::string, int> entered_, left_;
};

class RefreshLimit : public WithService<HangingService> {
protected:
    void SetUp() override {
        WithService::SetUp();
        service->set_queues(std::vector<hp::PrintQueue>{hp::PrintQueue{}});
        service->set_jobs(std::vector<hp::PrintJob>{});
        service->set_scanners(std::vector<hp::ScannerDevice>{{"test:0", "Test"}});
        set_refresh_limit(kLimit);
    }
    void TearDown() override {
        service->release();
        set_refresh_limit(default_refresh_limit);
        WithService::TearDown();
    }
    // One refresh, run on this thread; how long it took.
    std::pair<model::DeviceSnapshot, Clock::duration> refresh() {
        auto [tx, rx] = vask_ui::channel::make_channel<model::DeviceSnapshot>();
        const auto started = Clock::now();
        run_refresh(std::move(tx));
        const auto took = Clock::now() - started;
        auto snapshot = rx.try_take();
        EXPECT_TRUE(snapshot.has_value());
        return {snapshot.value_or(model::DeviceSnapshot{}), took};
    }
    static constexpr std::chrono::milliseconds kLimit{300};
};

TEST_F(RefreshLimit, APartThatHangsIsThatPartsFailureAndTheOthersArrive) {
    for (const std::string part : {"queues", "jobs", "scanners"}) {
        SCOPED_TRACE(part);
        service->hang(part);
        const auto [snapshot, took] = refresh();
        EXPECT_EQ(snapshot.queues.has_value(), part != "queues");
        EXPECT_EQ(snapshot.jobs.has_value(), part != "jobs");
        EXPECT_EQ(snapshot.scanners.has_value(), part != "scanners");
        EXPECT_GE(took, kLimit);
        EXPECT_LT(took, kLimit + 1s);
        service->release();
        // The hung call ends once let go; the next part starts clean.
        for (int i = 0; i < 2000 && service->left(part) < service->entered(part); ++i) {
            std::this_thread::sleep_for(1ms);
        }
    }
}

// Whichever part hangs (a print server that keeps talking holds its call until the call's own
// bound; a scanner lookup cannot be interrupted at all), later refreshes wait on that one call.
TEST_F(RefreshLimit, AHungCallIsWaitedForAgainNotJoinedByAnother) {
    for (const std::string part : {"scanners", "queues", "jobs"}) {
        SCOPED_TRACE(part);
        const int entered_before = service->entered(part);
        service->hang(part);
        for (int round = 0; round < 3; ++round) {
            const auto [snapshot, took] = refresh();
            EXPECT_EQ(snapshot.scanners.has_value(), part != "scanners") << round;
            EXPECT_EQ(snapshot.queues.has_value(), part != "queues") << round;
            EXPECT_EQ(snapshot.jobs.has_value(), part != "jobs") << round;
            EXPECT_LT(took, kLimit + 1s);
        }
        EXPECT_EQ(service->entered(part), entered_before + 1) << "one call, however many refreshes";
        service->release();
        for (int i = 0; i < 2000 && service->left(part) < service->entered(part); ++i) {
            std::this_thread::sleep_for(1ms);
        }
        // Once the call has returned, the next refresh asks afresh and gets the answer.
        const auto [snapshot, took] = refresh();
        EXPECT_TRUE(snapshot.scanners && snapshot.queues && snapshot.jobs);
        EXPECT_EQ(service->entered(part), entered_before + 2);
    }
}

}  // namespace
}  // namespace pagewell::jobs
