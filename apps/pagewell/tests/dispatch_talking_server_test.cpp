// A print server that never falls silent (a byte a second, or an answer without end), refreshed
// again and again: the refreshes share the calls that still run, each call is cut off by its own
// bound, and afterwards the program's threads, descriptors and memory are back near where they
// were before.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "dispatch_fixture.hpp"
#include "hostops/printing/timeouts.hpp"
#include "jobs/refresh.hpp"
#include "pagewell/testing/silent_server.hpp"
#include "pagewell/testing/talking_server.hpp"
#include "real_print_server.hpp"

namespace pagewell::surface::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pagewell::testing::TalkingServer;

struct Usage {
    std::size_t threads = 0;
    std::size_t descriptors = 0;
    std::size_t resident_mb = 0;
};

std::size_t entries_in(const char* folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

Usage usage() {
    Usage u;
    u.threads = entries_in("/proc/self/task");
    u.descriptors = entries_in("/proc/self/fd");
    std::size_t pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    u.resident_mb = resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) >> 20;
    return u;
}

std::ostream& operator<<(std::ostream& out, const Usage& u) {
    return out << u.threads << " threads, " << u.descriptors << " descriptors, " << u.resident_mb << " MB resident";
}

// What memory may stay after the refreshes: the allocator keeps some of what the calls' threads
// freed, and the address sanitizer holds freed memory back a while. Calls that are never cut
// off grow by far more (tens of MB within the test's seconds).
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kMemoryMarginMb = 32;
#else
constexpr std::size_t kMemoryMarginMb = 16;
#endif

// Short bounds so the test takes seconds; silence limits far above the trickle's interval.
class TalkingPrintServer : public ::testing::Test {
protected:
    void SetUp() override {
        hp::Timeouts limits{1s, 5s, 5s, 5s};
        limits.status_call = limits.change_call = limits.upload_call = 700ms;
        limits.answer_bytes = 256 << 10;
        hp::set_timeouts(limits);
        jobs::set_refresh_limit(300ms);
        service_->set_scanners(std::vector<hp::ScannerDevice>{{"test:0", "Desk scanner"}});
        hp::install_service(service_);
    }
    void TearDown() override {
        hp::install_service(nullptr);
        jobs::set_refresh_limit(jobs::default_refresh_limit);
        hp::set_timeouts(hp::Timeouts{});
    }

    // Waits for the surface's refresh to answer.
    static void settle_refresh(Pagewell& surface) {
        for (const auto until = Clock::now() + 10s; surface.refresh_rx && Clock::now() < until;) {
            surface.update();
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_FALSE(surface.refresh_rx);
    }
    // Waits until the threads are back to `threads` or fewer and the server has no connection
    // left open (every call has ended), or until the bound; what is left then is the test's.
    static void settle_calls(const TalkingServer& server, std::size_t threads) {
        for (const auto until = Clock::now() + 10s; Clock::now() < until;) {
            if (server.open_connections() == 0 && usage().threads <= threads) return;
            std::this_thread::sleep_for(20ms);
        }
    }

    std::shared_ptr<RealPrintServer> service_ = std::make_shared<RealPrintServer>();
};

TEST_F(TalkingPrintServer, AHundredRefreshesLeaveThreadsDescriptorsAndMemoryAsBefore) {
    // A trickled call runs to its bound and is shared meanwhile; an endless answer is cut off at
    // once, so the next refresh asks again (two calls a refresh at most).
    const struct {
        const char* name;
        TalkingServer::Pace pace;
        std::size_t most_connections;
    } servers[] = {{"trickle", TalkingServer::Pace::Trickle, 20}, {"endless", TalkingServer::Pace::Endless, 202}};
    for (const auto& [name, pace, most_connections] : servers) {
        SCOPED_TRACE(name);
        TalkingServer server(pace);
        pagewell::testing::ScopedEnv pointed("CUPS_SERVER", server.address());
        Pagewell surface = Pagewell::for_scene(model::PreviewScene::AllReady);

        // One refresh first, so that what stays for good (the libraries' own state) is counted
        // before.
        surface.apply_message(msg::Refresh{});
        settle_refresh(surface);
        const Usage idle = usage();
        settle_calls(server, idle.threads);
        const Usage before = usage();

        const auto started = Clock::now();
        for (int i = 0; i < 100; ++i) {
            surface.apply_message(msg::Refresh{});
            surface.update();
            std::this_thread::sleep_for(10ms);
        }
        const Usage during = usage();
        settle_refresh(surface);
        settle_calls(server, before.threads);
        const Usage after = usage();
        std::cout << name << " server, " << server.connections() << " connections in "
                  << std::chrono::duration<double>(Clock::now() - started).count() << " s; before: " << before
                  << "; while refreshing: " << during << "; after: " << after << "\n";

        ASSERT_TRUE(surface.snapshot);
        EXPECT_FALSE(surface.snapshot->queues);
        EXPECT_FALSE(surface.snapshot->jobs);
        EXPECT_LE(server.connections(), most_connections);
        EXPECT_EQ(server.open_connections(), 0u);
        EXPECT_LE(after.threads, before.threads + 1);
        EXPECT_LE(after.descriptors, before.descriptors + 1);
        EXPECT_LE(after.resident_mb, before.resident_mb + kMemoryMarginMb);
    }
}

}  // namespace
}  // namespace pagewell::surface::testing
