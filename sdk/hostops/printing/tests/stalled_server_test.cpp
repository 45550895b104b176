// A print server that takes the connection and then stops answering never holds a call for
// longer than its time-out, and the call says plainly that the server did not answer.

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "hostops/printing/service.hpp"
#include "hostops/printing/timeouts.hpp"
#include "pagewell/testing/silent_server.hpp"
#include "pagewell/testing/temp_dir.hpp"

namespace hostops::printing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pagewell::testing::ScopedEnv;
using pagewell::testing::SilentServer;

// The real service, pointed at `server`, with the given time-outs for the test's life.
class StalledServer : public ::testing::Test {
protected:
    void point_at(const SilentServer& server, const Timeouts& limits) {
        env_.emplace("CUPS_SERVER", server.address());
        cupsSetServer(nullptr);  // the library reads the variable again on this thread (new ones read it anyway)
        set_timeouts(limits);
    }
    void SetUp() override { install_service(nullptr); }
    void TearDown() override {
        set_timeouts(Timeouts{});
        env_.reset();
        cupsSetServer(nullptr);
    }
    std::optional<ScopedEnv> env_;
};

// How long `call` took, and its failure text (empty when it succeeded).
template <typename Call>
std::pair<Clock::duration, std::string> timed(Call call) {
    const auto started = Clock::now();
    const auto result = call();
    return {Clock::now() - started, result ? std::string() : result.error()};
}

constexpr Timeouts kShort{1000ms, 500ms, 500ms, 500ms};

TEST_F(StalledServer, AnUploadThatStopsMovingFailsWithinItsTimeOut) {
    SilentServer server(16 * 1024);  // reads the start of the upload, then nothing more
    point_at(server, kShort);
    pagewell::testing::TempDir dir;
    // Far larger than every buffer on the way, and sparse, so it costs no disk.
    const auto document = dir.path() / "large.pdf";
    {
        const int fd = ::open(document.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 256 << 20), 0);
        ::close(fd);
    }
    const auto [took, failure] = timed([&] { return print_document("Studio", document, 1, false); });
    EXPECT_EQ(failure, kServerSilent);
    EXPECT_LT(took, 6s) << std::chrono::duration<double>(took).count() << " s";
    EXPECT_EQ(server.bytes_read(), 16u * 1024) << "the upload had begun before the server stalled";
    std::cout << "stalled upload failed after " << std::chrono::duration<double>(took).count() << " s\n";
}

struct StatusCall {
    const char* name;
    std::function<std::string()> call;  // the failure text, empty on success
};

template <typename R>
std::string failure_of(const R& result) {
    return result ? std::string() : result.error();
}

TEST_F(StalledServer, EveryStatusRequestAndChangeFailsWithinItsTimeOut) {
    SilentServer server;  // takes each connection and never reads from it
    point_at(server, kShort);
    const std::vector<StatusCall> calls = {
        {"queues", [] { return failure_of(queues()); }},
        {"jobs", [] { return failure_of(jobs()); }},
        {"set_default", [] { return failure_of(set_default("Studio")); }},
        {"set_enabled", [] { return failure_of(set_enabled("Studio", true)); }},
        {"cancel_job", [] { return failure_of(cancel_job("Studio-12")); }},
        {"retry_job", [] { return failure_of(retry_job("Studio-12")); }},
    };
    // All at once, each on its own thread as the program's jobs make them.
    std::vector<std::string> failures(calls.size());
    std::vector<Clock::duration> took(calls.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        threads.emplace_back([&, i] {
            const auto started = Clock::now();
            failures[i] = calls[i].call();
            took[i] = Clock::now() - started;
        });
    }
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].name);
        EXPECT_EQ(failures[i], kServerSilent);
        EXPECT_LT(took[i], 3s) << std::chrono::duration<double>(took[i]).count() << " s";
    }
    EXPECT_GE(server.connections(), calls.size());
}

TEST_F(StalledServer, TheRealStatusTimeOutIsAFewSeconds) {
    SilentServer server;
    point_at(server, Timeouts{});
    const auto [took, failure] = timed([] { return queues(); });
    EXPECT_EQ(failure, kServerSilent);
    EXPECT_LT(took, Timeouts{}.status + 2s) << std::chrono::duration<double>(took).count() << " s";
    std::cout << "silent server: queues failed after " << std::chrono::duration<double>(took).count() << " s\n";
}

}  // namespace
}  // namespace hostops::printing
