/*
 * Tests run_prepared_with_limits by starting a real helper program, LIMITRUN_PROBE, whose
 * arguments script what it does. Each test picks arguments for which a broken limit, stop or check
 * would give a visibly different result: another error, a marker file, a process still alive. Ids
 * of processes that must die travel through files in a temporary directory. The environment and
 * descriptor tests compare what the child reports with the state of this process.
 */
#include "limitrun/run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "pagewell/testing/case_name.hpp"
#include "pagewell/testing/orphans.hpp"
#include "pagewell/testing/temp_dir.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using limitrun::CommandLimitError;
using limitrun::run_prepared_with_limits;

// Sets just the program and its arguments; a test that needs a limit, variables or
// `ends_with_caller` sets them on the result.
limitrun::PreparedCommand probe(std::vector<std::string> args) { return {LIMITRUN_PROBE, std::move(args)}; }

// The defaults are roomy, 1048576 bytes of output and 20 s, so a test names only the limit it is
// about.
auto run(const std::vector<std::string>& args, std::size_t out_limit = 1 << 20, std::size_t err_limit = 4096,
         std::chrono::milliseconds limit = 20s) {
    return run_prepared_with_limits(probe(args), std::nullopt, out_limit, err_limit, limit);
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

struct LimitCase {
    const char* name;
    std::vector<std::string> args;
    std::size_t out_limit;
    std::size_t err_limit;
    const char* exceeded;  // nullptr: finishes
};
// googletest calls this to show a parameter, which keeps failure messages to the case's name.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class OutputLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(OutputLimits, StopsOnlyBeyondTheLimit) {
    const LimitCase& c = GetParam();
    auto r = run(c.args, c.out_limit, c.err_limit);
    if (c.exceeded == nullptr) {
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->status.success());
    } else {
        ASSERT_FALSE(r.has_value());
        auto* limit = std::get_if<limitrun::OutputLimit>(&r.error());
        ASSERT_NE(limit, nullptr);
        // The stream's name is compared as well, so running into the other output's limit does not
        // pass for this one.
        EXPECT_EQ(limit->stream, c.exceeded);
    }
}

// The pairs sit on both sides of a limit: 200000 bytes pass at 200000, while 200001 fail. The
// flood writes far more than its cap and then sleeps for a minute, so without a cap on output it
// would end as a time-out, not as an exceeded limit.
INSTANTIATE_TEST_SUITE_P(
    Streams, OutputLimits,
    ::testing::Values(LimitCase{"StdoutExactlyAtLimit", {"out", "200000"}, 200000, 10, nullptr},
                      LimitCase{"StdoutOneOver", {"out", "200001"}, 200000, 10, "stdout"},
                      LimitCase{"StderrExactlyAtLimit", {"err", "4096"}, 10, 4096, nullptr},
                      LimitCase{"StderrOneOver", {"err", "4097"}, 10, 4096, "stderr"},
                      LimitCase{"FloodThatNeverEnds", {"out", "100000000", "sleep", "60000"}, 1 << 20, 10,
                                "stdout"}),
    pagewell::testing::CaseName{});

TEST(RunPreparedWithLimits, CollectsBothStreamsAndTheExitStatus) {
    // 70000 bytes are more than the 65536 one read can take, so the output has to be joined from
    // several reads.
    auto r = run({"out", "70000", "err", "12", "exit", "3"});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->stdout_bytes.size(), 70000u);
    EXPECT_EQ(text(r->stderr_bytes), std::string(12, 'x'));
    EXPECT_EQ(r->status.code, 3);
    EXPECT_FALSE(r->status.success());

    auto killed = run({"kill-self"});
    // Death by a signal the program raised itself is still a finished run: there is a result, with
    // a signal in place of a code.
    ASSERT_TRUE(killed.has_value());
    EXPECT_FALSE(killed->status.code.has_value());
    EXPECT_EQ(killed->status.signal, 9);
    EXPECT_FALSE(killed->status.success());
}

TEST(RunPreparedWithLimits, StandardInputIsEmptyWithoutInputAndFedWithIt) {
    // Without input the probe reads /dev/null and ends at once. Had it inherited this process's
    // standard input, it could wait there for data.
    auto empty = run({"echo-stdin"});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->stdout_bytes.empty());

    // Three mebibytes are far more than a pipe normally holds, so writing and reading have to take
    // turns. Feeding everything before reading would lock both sides: the probe stops reading once
    // its own output pipe is full.
    std::vector<std::uint8_t> big(3 << 20);
    // The bytes vary with the position, so shifted data shows up: index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    auto echoed = run_prepared_with_limits(probe({"echo-stdin"}), big, 4 << 20, 10, 20s);
    ASSERT_TRUE(echoed.has_value());
    EXPECT_EQ(echoed->stdout_bytes, big);

    // The program ignores its input and ends; the unwritten rest must not end this process.
    auto ignored = run_prepared_with_limits(probe({"exit", "0"}), big, 10, 10, 20s);
    ASSERT_TRUE(ignored.has_value());
    EXPECT_TRUE(ignored->status.success());
}

// The stat line has the form "42 (a) Z 1". The name may hold spaces and parentheses itself, so the
// last ')' counts; here it is at index 5 and the state at index 7. A zombie counts as gone, since
// it runs no more and merely waits for its parent to reap it.
bool process_gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// The sleeper whose process id the probe wrote into the file ends within five seconds.
::testing::AssertionResult sleeper_ends(const std::string& pidfile) {
    pid_t sleeper = 0;
    std::ifstream(pidfile) >> sleeper;
    // A missing or empty file leaves 0. That must fail the test, as there would be no process to
    // check.
    if (sleeper <= 0) return ::testing::AssertionFailure() << "the probe wrote no process id";
    // The run reaps the program but not the program's own child, whose end may come a moment after
    // the call returned, hence the repeated look.
    for (int i = 0; i < 500; ++i) {
        if (process_gone(sleeper)) return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(10ms);
    }
    return ::testing::AssertionFailure() << "process " << sleeper << " still runs";
}

TEST(RunPreparedWithLimits, TimeOutKillsTheWholeProcessGroup) {
    const pagewell::testing::TempDir dir("limitrun");
    auto pidfile = (dir.path() / "sleeper.pid").string();

    // The sleeper is in the program's process group and would live for 600 s. The probe has 500 ms
    // to start it and write its id before the time-out strikes.
    auto r = run({"spawn-sleeper", pidfile, "sleep", "60000"}, 100, 100, 500ms);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(std::holds_alternative<limitrun::Timeout>(r.error()));

    EXPECT_TRUE(sleeper_ends(pidfile)) << "the program's own child survived the time-out";
}

TEST(RunPreparedWithLimits, AnAddressSpaceLimitRefusesLargerAllocations) {
    struct Case {
        const char* label;
        const char* megabytes;
        std::optional<std::uint64_t> limit;
        int code;
    };
    // The limit is 512 MiB, so 64 MiB fit beside what the program itself takes up, while 1024 MiB
    // cannot. malloc then returns null and the probe exits with 93.
    const std::vector<Case> cases = {
        {"within the limit", "64", std::uint64_t{512} << 20, 0},
        {"beyond the limit", "1024", std::uint64_t{512} << 20, 93},
        {"no limit keeps this process's own", "64", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto command = probe({"alloc", c.megabytes});
        command.address_space_limit = c.limit;
        auto r = run_prepared_with_limits(command, std::nullopt, 10, 4096, 20s);
        // A refused allocation is the program's own affair: the run succeeds and only the exit
        // code tells.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status.code, c.code);
    }
}

TEST(RunPreparedWithLimits, AProcessorTimeLimitEndsOnlyAProgramThatUsesIt) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::optional<int> signal;  // none: exits with 0
    };
    // The spinning probe burns its second of processor time and is killed by the system. The
    // sleeping one takes 1.5 s on the clock but hardly any processor time, so a limit of 1 s must
    // leave it alone.
    const std::vector<Case> cases = {
        {"spins", {"spin"}, SIGKILL},
        {"sleeps past the limit", {"sleep", "1500"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto command = probe(c.args);
        command.cpu_time_limit = 1s;
        const auto started = std::chrono::steady_clock::now();
        // The 60 s here are far beyond the processor limit; had they ended the run, it would
        // return a Timeout instead of a result.
        auto r = run_prepared_with_limits(command, std::nullopt, 10, 4096, 60s);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status.signal, c.signal);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "the wall-clock limit ended it, not its own";
    }
}

// The pid the probe wrote, once it has; 0 when it never did.
pid_t wait_for_pid(const std::string& pidfile) {
    for (int i = 0; i < 1000; ++i) {
        pid_t pid = 0;
        // The file can exist before the id is in it. Reading then fails and the loop looks again,
        // for about ten seconds in all.
        if (std::ifstream(pidfile) >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

// As the program runs its helpers: the run is started from a thread of its own, not the main
// one, and the whole caller then ends by the signal.
class CallerEnds : public ::testing::TestWithParam<int> {};

TEST_P(CallerEnds, TheProgramEndsWithinTwoSeconds) {
    pagewell::testing::TempDir dir;
    const std::string pidfile = (dir.path() / "probe.pid").string();
    const pid_t caller = pagewell::testing::fork_with_job_thread([&pidfile] {
        // The probe sleeps for a minute, so an end within two seconds cannot be its own doing.
        auto command = probe({"write-pid", pidfile, "sleep", "60000"});
        command.ends_with_caller = true;
        (void)run_prepared_with_limits(command, std::nullopt, 10, 10, 120s);
    });
    ASSERT_GT(caller, 0);
    // The signal is sent only after this wait: the program has to be running for its end to prove
    // anything. The id is checked after the caller has been ended, so a program that never started
    // does not leave the caller behind.
    const pid_t program = wait_for_pid(pidfile);
    EXPECT_TRUE(pagewell::testing::end_by_signal(caller, GetParam())) << "the caller did not end by the signal";
    ASSERT_GT(program, 0) << "the program never started";
    EXPECT_TRUE(pagewell::testing::ends_within(program, 2s)) << "the program outlived its caller by more than two seconds";
}

// SIGKILL cannot be caught, so in that case no code of the caller can clean up and the system has
// to end the program. The cases are named by the short signal name, such as TERM.
INSTANTIATE_TEST_SUITE_P(Signals, CallerEnds, ::testing::Values(SIGTERM, SIGINT, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST(RunPreparedWithLimits, AStopFromAnotherThreadKillsTheWholeProcessGroup) {
    pagewell::testing::TempDir dir;
    auto pidfile = (dir.path() / "sleeper.pid").string();
    std::stop_source stop;
    std::thread stopper([&stop, &pidfile] {
        // Once the program has started its own child, so that both must go.
        for (int i = 0; i < 1000 && !std::filesystem::exists(pidfile); ++i) std::this_thread::sleep_for(5ms);
        // The file appears when the probe opens it, a little before the id is written; the pause
        // leaves time for that.
        std::this_thread::sleep_for(50ms);
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    auto r = run_prepared_with_limits(probe({"spawn-sleeper", pidfile, "sleep", "60000"}), std::nullopt, 100, 100,
                                      60s, stop.get_token());
    const auto took = std::chrono::steady_clock::now() - started;
    // Joined before the first ASSERT, which returns from the test on failure: destroying a thread
    // that is still joinable would terminate the process.
    stopper.join();
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(std::holds_alternative<limitrun::Stopped>(r.error()));
    // Far below the 60 s of both the time limit and the probe's sleep, so it was the stop that
    // woke the waiting loop.
    EXPECT_LT(took, 10s);

    EXPECT_TRUE(sleeper_ends(pidfile)) << "the program's own child survived the stop";
}

TEST(RunPreparedWithLimits, AStopAskedBeforeTheStartStartsNothing) {
    pagewell::testing::TempDir dir;
    const auto marker = (dir.path() / "started").string();
    std::stop_source stop;
    stop.request_stop();
    // The probe would create the marker as its first act, so a missing file shows that it was not
    // started.
    auto r = run_prepared_with_limits(probe({"touch", marker}), std::nullopt, 10, 10, 5s, stop.get_token());
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(std::holds_alternative<limitrun::Stopped>(r.error()));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(RunPreparedWithLimits, ClosedOutputsDoNotEscapeTheDeadline) {
    // Both outputs reach end of file early while the program sleeps on. The wait must still hold
    // out for the exit, and so meets the deadline.
    auto r = run({"close-out", "sleep", "60000"}, 100, 100, 400ms);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(std::holds_alternative<limitrun::Timeout>(r.error()));
}

TEST(RunPreparedWithLimits, MissingProgramIsNotFound) {
    auto r = run_prepared_with_limits({"pagewell-no-such-program-here", {}}, std::nullopt, 10, 10, 5s);
    ASSERT_FALSE(r.has_value());
    auto* io = std::get_if<limitrun::IoError>(&r.error());
    ASSERT_NE(io, nullptr);
    // A name without a slash is looked up in the folders of PATH; when none has it, the error
    // comes from that search, before any fork.
    EXPECT_EQ(io->error, std::errc::no_such_file_or_directory);

    // The explicit length keeps the NUL and the 'b'; built from the literal alone, the string
    // would end after 'a'.
    auto nul = run_prepared_with_limits(probe({std::string("a\0b", 3)}), std::nullopt, 10, 10, 5s);
    ASSERT_FALSE(nul.has_value());
    EXPECT_TRUE(std::holds_alternative<limitrun::OtherFailure>(nul.error()));
}

TEST(RunPreparedWithLimits, FindsTheProgramOnThePath) {
    std::filesystem::path p(LIMITRUN_PROBE);
    const char* old = std::getenv("PATH");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("PATH", p.parent_path().c_str(), 1);
    // PATH now holds the probe's folder alone, so the bare file name can be found nowhere else.
    auto r = run_prepared_with_limits({p.filename().string(), {"out", "5"}}, std::nullopt, 10, 10, 5s);
    ::setenv("PATH", saved.c_str(), 1);
    // Asserted after PATH is back, since a failure leaves the test here and the changed value
    // would reach later tests.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(text(r->stdout_bytes), "xxxxx");
}

// Each entry ends with a NUL, so bytes after the last one are dropped: "b\0a\0" gives a and b.
// Sorting takes the order of the environment out of the comparison.
std::vector<std::string> split_at_nul(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> entries;
    std::string current;
    for (std::uint8_t b : bytes) {
        if (b == 0) {
            entries.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(b));
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// This process's environment with `replaced` names left out and `added` entries put in.
std::vector<std::string> own_environment(const std::vector<std::string>& replaced, const std::vector<std::string>& added) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name ends at the first '=', as a value may contain more of them: "A=b=c" has the
        // name A.
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(replaced.begin(), replaced.end(), name) == replaced.end()) entries.push_back(entry);
    }
    entries.insert(entries.end(), added.begin(), added.end());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Sets one variable to be inherited and one to be replaced around each test, and removes both
// afterwards.
class Environment : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("PAGEWELL_LIMITRUN_KEPT", "inherited as it is", 1);
        ::setenv("PAGEWELL_LIMITRUN_REPLACED", "old", 1);
    }
    void TearDown() override {
        ::unsetenv("PAGEWELL_LIMITRUN_KEPT");
        ::unsetenv("PAGEWELL_LIMITRUN_REPLACED");
    }
    static std::vector<std::string> child_environment(std::vector<limitrun::EnvironmentVariable> extra) {
        auto command = probe({"environ"});
        command.environment = std::move(extra);
        auto r = run_prepared_with_limits(command, std::nullopt, 1 << 20, 4096, 20s);
        // A failed probe gives a single entry that no expected environment contains, so the
        // comparison in the test fails and shows why.
        if (!r || !r->status.success()) return {"the probe failed"};
        return split_at_nul(r->stdout_bytes);
    }
};

TEST_F(Environment, WithoutVariablesTheChildInheritsEverything) {
    EXPECT_EQ(child_environment({}), own_environment({}, {}));
}

TEST_F(Environment, VariablesAreLaidOverTheInheritedOnes) {
    // One name is given twice, and the later value must win. The others show that a value may
    // contain '=' and a space, and that an empty value still gives an entry.
    const auto got = child_environment({{"PAGEWELL_LIMITRUN_REPLACED", "first"},
                                        {"PAGEWELL_LIMITRUN_ADDED", "a=b c"},
                                        {"PAGEWELL_LIMITRUN_REPLACED", "new"},
                                        {"PAGEWELL_LIMITRUN_EMPTY", ""}});
    EXPECT_EQ(got, own_environment({"PAGEWELL_LIMITRUN_REPLACED"},
                                   {"PAGEWELL_LIMITRUN_REPLACED=new", "PAGEWELL_LIMITRUN_ADDED=a=b c",
                                    "PAGEWELL_LIMITRUN_EMPTY="}));
    EXPECT_NE(std::find(got.begin(), got.end(), "PAGEWELL_LIMITRUN_KEPT=inherited as it is"), got.end());
    // The variables were for that one child, not for this process.
    EXPECT_STREQ(std::getenv("PAGEWELL_LIMITRUN_REPLACED"), "old");
    EXPECT_EQ(std::getenv("PAGEWELL_LIMITRUN_ADDED"), nullptr);
}

TEST_F(Environment, MalformedVariablesStartNothing) {
    // One fault each: an empty name, a '=' in the name, a NUL in the name and a NUL in the value.
    const std::vector<limitrun::EnvironmentVariable> bad = {
        {"", "x"}, {"A=B", "x"}, {std::string("A\0B", 3), "x"}, {"A", std::string("x\0y", 3)}};
    const pagewell::testing::TempDir dir("limitrun-env");
    const auto marker = (dir.path() / "started").string();
    for (const auto& v : bad) {
        auto command = probe({"touch", marker});
        // A good variable comes first, so the check has to go through the whole list and not stop
        // at its head.
        command.environment = {{"PAGEWELL_LIMITRUN_FINE", "1"}, v};
        auto r = run_prepared_with_limits(command, std::nullopt, 10, 10, 5s);
        ASSERT_FALSE(r.has_value()) << v.name;
        EXPECT_TRUE(std::holds_alternative<limitrun::OtherFailure>(r.error())) << v.name;
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// Descriptors this test process itself hands to every child (what the test was started with).
std::string inherited_descriptors() {
    std::vector<int> fds;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::stoi(e.path().filename().string());
        int flags = ::fcntl(fd, F_GETFD);
        // The standard three are left out because the probe does not list them either. The
        // iterator's own descriptor shows up in the listing too, but it is close-on-exec and falls
        // out here.
        if (fd > 2 && flags >= 0 && (flags & FD_CLOEXEC) == 0) fds.push_back(fd);
    }
    std::sort(fds.begin(), fds.end());
    std::string list;
    for (int fd : fds) list += std::to_string(fd) + "\n";
    return list;
}

// Sorts by number, not as text: "10\n9\n" becomes "9\n10\n", the same form inherited_descriptors
// gives.
std::string sorted_lines(const std::string& s) {
    std::vector<int> fds;
    std::size_t start = 0;
    for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) {
        fds.push_back(std::stoi(s.substr(start, nl - start)));
    }
    std::sort(fds.begin(), fds.end());
    std::string list;
    for (int fd : fds) list += std::to_string(fd) + "\n";
    return list;
}

// Runs on many threads at once: no run's pipes may show up in another run's program.
TEST(RunPreparedWithLimits, NoDescriptorLeaksBetweenConcurrentRuns) {
    // Taken before the threads start, while no run has pipes open in this process.
    const std::string expected = inherited_descriptors();
    constexpr int threads = 8;
    constexpr int runs = 15;
    // One slot for each thread, in a vector that does not grow, so the threads need no lock.
    std::vector<std::string> leaks(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([t, &leaks, &expected] {
            for (int i = 0; i < runs; ++i) {
                std::vector<std::uint8_t> input(1000, 'a');
                // Passing input adds a third pipe to each run. The 5 ms sleep keeps the programs
                // alive longer, so that the 120 runs overlap more.
                auto r = run_prepared_with_limits(probe({"fds", "sleep", "5"}), input, 4096, 4096, 20s);
                if (!r) {
                    leaks[t] += "run failed; ";
                } else if (std::string got = sorted_lines(text(r->stdout_bytes)); got != expected) {
                    leaks[t] += got;
                }
            }
        });
    }
    // The threads write to `leaks` by reference, so all must be done before it is read.
    for (auto& th : pool) th.join();
    for (const auto& l : leaks) EXPECT_EQ(l, "");
}

}  // namespace
