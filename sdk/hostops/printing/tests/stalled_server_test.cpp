// A print server that takes the connection and then stops answering never holds a call for
// longer than its time-out, and the call says plainly that the server did not answer; one that
// never stops talking is cut off by the bounds on the whole call.

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "hostops/printing/service.hpp"
#include "hostops/printing/timeouts.hpp"
#include "pagewell/testing/silent_server.hpp"
#include "pagewell/testing/talking_server.hpp"
#include "pagewell/testing/temp_dir.hpp"

namespace hostops::printing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pagewell::testing::ScopedEnv;
using pagewell::testing::SilentServer;
using pagewell::testing::TalkingServer;

// The real service, pointed at `server`, with the given time-outs for the test's life.
class StalledServer : public ::testing::Test {
protected:
    void point_at(const std::string& address, const Timeouts& limits) {
        env_.reset();
        env_.emplace("CUPS_SERVER", address);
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
    point_at(server.address(), kShort);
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

struct Outcome {
    std::string failure;
    Clock::duration took;
};

// All at once, each on its own thread as the program's jobs make them.
std::vector<Outcome> run_at_once(const std::vector<StatusCall>& calls) {
    std::vector<Outcome> outcomes(calls.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        threads.emplace_back([&, i] {
            const auto started = Clock::now();
            outcomes[i].failure = calls[i].call();
            outcomes[i].took = Clock::now() - started;
        });
    }
    for (std::thread& t : threads) t.join();
    return outcomes;
}

TEST_F(StalledServer, EveryStatusRequestAndChangeFailsWithinItsTimeOut) {
    SilentServer server;  // takes each connection and never reads from it
    point_at(server.address(), kShort);
    const std::vector<StatusCall> calls = {
        {"queues", [] { return failure_of(queues()); }},
        {"jobs", [] { return failure_of(jobs()); }},
        {"set_default", [] { return failure_of(set_default("Studio")); }},
        {"set_enabled", [] { return failure_of(set_enabled("Studio", true)); }},
        {"cancel_job", [] { return failure_of(cancel_job("Studio-12")); }},
        {"retry_job", [] { return failure_of(retry_job("Studio-12")); }},
    };
    const auto outcomes = run_at_once(calls);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].name);
        EXPECT_EQ(outcomes[i].failure, kServerSilent);
        EXPECT_LT(outcomes[i].took, 3s) << std::chrono::duration<double>(outcomes[i].took).count() << " s";
    }
    EXPECT_GE(server.connections(), calls.size());
}

struct TalkingCase {
    const char* name;
    TalkingServer::Pace pace;
    std::chrono::milliseconds call_bound;
    std::string_view failure;
    std::chrono::milliseconds at_most;  // how long a call may take, all told
};

// A server that never falls silent, sending a byte a second or an answer without end, holds no
// call beyond the call's bound and cannot fill memory with its answer: the connection is cut off
// and the call fails saying why. The silence limits are far above the trickle's interval, so
// only the bounds on the whole call can end it; the endless answer meets its byte limit long
// before its time bound.
TEST_F(StalledServer, AServerThatKeepsTalkingIsCutOffByTheCallsBoundAndSaysWhy) {
    const TalkingCase servers[] = {
        {"trickle", TalkingServer::Pace::Trickle, 600ms, kServerTooSlow, 1500ms},
        {"endless", TalkingServer::Pace::Endless, 20s, kAnswerTooLarge, 3s},
    };
    pagewell::testing::TempDir dir;
    const auto document = dir.path() / "note.txt";
    std::ofstream(document) << "A short note.\n";
    const std::vector<StatusCall> calls = {
        {"queues", [] { return failure_of(queues()); }},
        {"jobs", [] { return failure_of(jobs()); }},
        {"set_default", [] { return failure_of(set_default("Studio")); }},
        {"set_enabled", [] { return failure_of(set_enabled("Studio", false)); }},
        {"cancel_job", [] { return failure_of(cancel_job("Studio-12")); }},
        {"print_document", [&] { return failure_of(print_document("Studio", document, 1, false)); }},
    };
    for (const TalkingCase& server_case : servers) {
        SCOPED_TRACE(server_case.name);
        TalkingServer server(server_case.pace);
        Timeouts limits{1s, 5s, 5s, 5s};
        limits.status_call = limits.change_call = limits.upload_call = server_case.call_bound;
        limits.answer_bytes = 256 << 10;
        point_at(server.address(), limits);

        const auto outcomes = run_at_once(calls);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(calls[i].name);
            EXPECT_EQ(outcomes[i].failure, server_case.failure);
            EXPECT_LT(outcomes[i].took, server_case.at_most)
                << std::chrono::duration<double>(outcomes[i].took).count() << " s";
        }
        EXPECT_GE(server.connections(), calls.size());
        // Every connection the calls made is closed again.
        for (const auto until = Clock::now() + 2s; server.open_connections() > 0 && Clock::now() < until;) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(server.open_connections(), 0u);
    }
}

TEST_F(StalledServer, TheRealStatusTimeOutIsAFewSeconds) {
    SilentServer server;
    point_at(server.address(), Timeouts{});
    const auto [took, failure] = timed([] { return queues(); });
    EXPECT_EQ(failure, kServerSilent);
    EXPECT_LT(took, Timeouts{}.status + 2s) << std::chrono::duration<double>(took).count() << " s";
    std::cout << "silent server: queues failed after " << std::chrono::duration<double>(took).count() << " s\n";
}

}  // namespace
}  // namespace hostops::printing
