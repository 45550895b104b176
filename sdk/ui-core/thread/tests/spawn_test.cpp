/*
 * Checks background thread starts: how long names are cut, how work that throws turns into a
 * failure answer, and what happens when no thread can be started. Threads are detached, so results
 * come back through shared promises and flags that the thread's closure co-owns, with waits capped
 * at 20 seconds. Where nothing may be reported, a weak_ptr to something the body holds shows when
 * the body is gone. Tests that replace the process-wide starter use RefusedStart, which puts the
 * real one back.
 */
#include "vask_ui/thread/spawn.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vask_ui::thread {
namespace {

using std::chrono::seconds;

struct NameCase {
    const char* label;
    std::string name;
    std::size_t kept_bytes;  // the name's first bytes that the system keeps
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// The name a thread started under `name` finds it has.
std::string name_seen_by_a_thread_started_as(std::string_view name) {
    // Shared, so that a thread still running after the wait gives up does not write to a promise
    // that is gone.
    auto seen = std::make_shared<std::promise<std::string>>();
    const bool started = start_detached(name, [seen] {
        char own[16] = {};
        pthread_getname_np(pthread_self(), own, sizeof own);
        seen->set_value(own);
    });
    if (!started) return "(not started)";
    auto future = seen->get_future();
    if (future.wait_for(seconds(20)) != std::future_status::ready) return "(no answer)";
    return future.get();
}

class SystemName : public ::testing::TestWithParam<NameCase> {};

// The system refuses a name that is too long, and the thread would go on under the program's name.
TEST_P(SystemName, KeepsFifteenBytesAndNeverHalfACharacter) {
    // FourByteFromByte12 shows the longest way back: bytes 15, 14 and 13 continue a character, so
    // the cut moves to 12, where that character begins. In TwoByteEndingAtTheCut byte 15 is the
    // plain z and the cut stays at 15.
    const std::string kept = GetParam().name.substr(0, GetParam().kept_bytes);
    EXPECT_EQ(system_name(GetParam().name), kept);
    EXPECT_EQ(name_seen_by_a_thread_started_as(GetParam().name), kept);
}

// Bytes 0 to 14 fit; each wide character below starts before byte 15 and ends at or after it.
const NameCase kNames[] = {
    {"Empty", "", 0},
    {"AsciiUnderTheLimit", "short", 5},
    {"AsciiAtTheLimit", "vask-add-printe", 15},
    {"AsciiOneOverTheLimit", "vask-add-printer", 15},
    {"AsciiFarOverTheLimit", "vask-recognize-scanned-page", 15},
    {"TwoByteAcrossTheCut", "vask-abcdefghi\xc3\xa9z", 14},
    {"TwoByteEndingAtTheCut", "vask-abcdefgh\xc3\xa9z", 15},
    {"ThreeByteFromByte13", "vask-abcdefgh\xe2\x82\xacz", 13},
    {"ThreeByteFromByte14", "vask-abcdefghi\xe2\x82\xacz", 14},
    {"FourByteFromByte12", "vask-abcdefg\xf0\x9f\x98\x80z", 12},
    {"FourByteFromByte14", "vask-abcdefghi\xf0\x9f\x98\x80z", 14},
    {"OnlyWideCharacters", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 14},
};

// The labels become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Names, SystemName, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.label); });

// Not derived from std::exception, so it reaches the catch-all branch, which has no text of its
// own to pass on.
struct NotAnException {};

struct ThrowCase {
    const char* label;
    std::function<void()> work;
    std::string reason;
};
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.label; }

class WorkThatThrows : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(WorkThatThrows, ReachesTheFailureAnswerAsText) {
    auto reported = std::make_shared<std::promise<std::string>>();
    ASSERT_TRUE(spawn_job("vask-test-job", {GetParam().work, [reported](std::string_view why) {
                                                reported->set_value(std::string(why));
                                            }}));
    auto future = reported->get_future();
    // Fatal, because get() below would wait without end for an answer that never came.
    ASSERT_EQ(future.wait_for(seconds(20)), std::future_status::ready);
    EXPECT_EQ(future.get(), GetParam().reason);
}

// The text of bad_alloc differs between standard libraries, so the expected words are taken from
// an instance here.
INSTANTIATE_TEST_SUITE_P(
    Throws, WorkThatThrows,
    ::testing::Values(ThrowCase{"OutOfMemory", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
                      ThrowCase{"StandardError", [] { throw std::runtime_error("frame too large"); },
                                "frame too large"},
                      ThrowCase{"NotAnException", [] { throw NotAnException{}; }, "an unknown failure"}),
    [](const auto& info) { return std::string(info.param.label); });

// Had anything escaped a thread, the process would have ended before the next job ran.
void expect_the_process_goes_on() {
    auto next = std::make_shared<std::promise<void>>();
    ASSERT_TRUE(spawn_job("vask-test-job", {[next] { next->set_value(); }, [](std::string_view) {}}));
    EXPECT_EQ(next->get_future().wait_for(seconds(20)), std::future_status::ready);
}

// The body is dropped once it has run, after any failure answer it would have given.
bool dropped_in_time(const std::weak_ptr<int>& held) {
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (!held.expired()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(SpawnJob, WorkThatSucceedsGivesNoFailureAnswer) {
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    auto failed = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(spawn_job("vask-test-job", {[keep = held] {}, [failed](std::string_view) { *failed = true; }}));
    // From here the body is the sole owner. run_guarded holds it until after any failure answer,
    // so once the weak_ptr has expired, failed has its final value.
    held.reset();
    ASSERT_TRUE(dropped_in_time(watch));
    EXPECT_FALSE(*failed);
}

TEST(SpawnJob, AFailureAnswerThatThrowsTooEndsTheThreadQuietly) {
    auto reached = std::make_shared<std::promise<void>>();
    ASSERT_TRUE(spawn_job("vask-test-job", {[] { throw std::bad_alloc(); },
                                            [reached](std::string_view) {
                                                // Set before the throw, so the test knows that the
                                                // failure answer ran; the throw then ends in
                                                // run_guarded's outer catch.
                                                reached->set_value();
                                                throw NotAnException{};
                                            }}));
    ASSERT_EQ(reached->get_future().wait_for(seconds(20)), std::future_status::ready);
    expect_the_process_goes_on();
}

TEST(SpawnJob, AnEmptyFailureAnswerIsNoCrash) {
    // Calling the empty function throws std::bad_function_call inside the handler, and the outer
    // catch swallows it.
    ASSERT_TRUE(spawn_job("vask-test-job", {[] { throw std::runtime_error("lost"); }, nullptr}));
    expect_the_process_goes_on();
}

struct RefusedStart : ::testing::Test {
    // Runs after a fatal assertion too, and before asked is destroyed, which an installed starter
    // may refer to.
    void TearDown() override { install_starter(nullptr); }
    std::vector<std::string> asked;
};

TEST_F(RefusedStart, AnswersFalseAndDropsTheBodyUnrun) {
    install_starter([this](std::string_view name, std::function<void()>) {
        asked.emplace_back(name);
        return false;
    });
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    bool ran = false;
    bool failed = false;
    // Both functions hold a copy of held, so the weak_ptr expires only if the whole body is
    // dropped. Locals can be taken by reference since the starter runs nothing.
    const bool started = spawn_job("vask-test-job", {[&ran, keep = held] { ran = true; },
                                                     [&failed, keep = held](std::string_view) { failed = true; }});
    held.reset();
    EXPECT_FALSE(started);
    EXPECT_EQ(asked, std::vector<std::string>{"vask-test-job"});
    EXPECT_FALSE(ran);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(watch.expired());
}

TEST_F(RefusedStart, AStarterThatThrowsCountsAsNotStarted) {
    // spawn_job catches what the starter throws and answers false.
    install_starter([](std::string_view, std::function<void()>) -> bool { throw std::bad_alloc(); });
    bool ran = false;
    EXPECT_FALSE(spawn_job("vask-test-job", {[&ran] { ran = true; }, [](std::string_view) {}}));
    EXPECT_FALSE(ran);
}

TEST_F(RefusedStart, TheRealStarterComesBack) {
    install_starter([](std::string_view, std::function<void()>) { return false; });
    EXPECT_FALSE(spawn_job("vask-test-job", {[] {}, [](std::string_view) {}}));
    // An empty starter makes current_starter fall back to start_detached.
    install_starter(nullptr);
    expect_the_process_goes_on();
}

}  // namespace
}  // namespace vask_ui::thread
