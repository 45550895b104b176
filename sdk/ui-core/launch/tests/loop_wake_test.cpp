// The real loop on SDL's offscreen driver: when it sleeps, what ends the sleep, and that it does
// not wake before it has to. Each test stops the loop with a stop signal, the way a person's
// session ends it. The loop runs in a child process, which ends without the exit-time teardown:
// the display libraries that SDL loads and unloads keep allocations nothing here can free.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "vask_ui/channel.hpp"
#include "vask_ui/deadline_clock.hpp"
#include "vask_ui/launch/launch_spec.hpp"

namespace vask_ui::launch {
namespace {

using namespace std::chrono_literals;

// What the root of the running loop saw; the launch record takes plain function pointers, so they reach it here.
struct Seen {
    std::mutex mutex;
    std::vector<SteadyClock::time_point> updates;
    std::optional<std::chrono::milliseconds> deadline_after_first;  // set at the first update
    std::optional<SteadyClock::time_point> deadline;
    std::optional<channel::Receiver<int>> inbox;
    std::optional<SteadyClock::time_point> received;
};
Seen* g_seen = nullptr;

class Root : public widget::Widget {
public:
    widget::LayoutRecord build_layout() const override { return {}; }
    void apply_layout(const Rect& rect, const widget::LayoutContext&) override { rect_ = rect; }
    void draw(paint::Painter&, const theme::Theme&, double, double, const widget::DrawContext&) const override {}
    std::string_view short_type_name() const override { return "Root"; }
    Rect get_rect() const override { return rect_; }
    std::optional<Deadline> next_wake_deadline() const override {
        std::lock_guard lock(g_seen->mutex);
        if (!g_seen->deadline) return std::nullopt;
        return deadline_at(*g_seen->deadline);
    }
    bool update() override {
        const SteadyClock::time_point now = SteadyClock::now();
        bool stop = false;
        {
            std::lock_guard lock(g_seen->mutex);
            g_seen->updates.push_back(now);
            if (g_seen->updates.size() == 1 && g_seen->deadline_after_first) {
                g_seen->deadline = now + *g_seen->deadline_after_first;
                return false;
            }
            if (g_seen->deadline && now >= *g_seen->deadline) {
                g_seen->deadline.reset();
                stop = true;
            }
            if (g_seen->inbox && g_seen->inbox->try_take()) {
                g_seen->received = now;
                stop = true;
            }
        }
        if (stop) std::raise(SIGTERM);
        return false;
    }

private:
    Rect rect_{};
};

widget::BoxedWidget make_root() { return std::make_unique<Root>(); }

// Runs the body in a child process and gives back what it reports: empty when all was well.
std::string in_child(const std::function<std::string()>& body) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid < 0) return "no child process";
    if (pid == 0) {
        close(pipe_ends[0]);
        const std::string report = body();
        const ssize_t written = write(pipe_ends[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(pipe_ends[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child process did not end cleanly)";
    return report;
}

// Runs the loop until a stop signal; a watchdog sends one after a while, and says so.
bool run_loop() {
    std::atomic<bool> done{false};
    std::atomic<bool> watchdog_fired{false};
    std::thread watchdog([&] {
        const auto until = SteadyClock::now() + 20s;
        while (!done.load() && SteadyClock::now() < until) std::this_thread::sleep_for(10ms);
        if (!done.load()) {
            watchdog_fired.store(true);
            std::raise(SIGTERM);
        }
    });
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    LaunchSpec spec;
    spec.application_id = "org.example.LoopTest";
    spec.default_root = make_root;
    spec.flags = {1, 0, 1, 0};
    run_or_exit(spec, {});  // not the test program's own arguments
    done.store(true);
    watchdog.join();
    return !watchdog_fired.load();
}

long long ms_between(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count() / 1000;
}

TEST(RunningLoop, AWidgetWithADeadlineIsUpdatedAtItAndNotBefore) {
    const std::string report = in_child([] {
        Seen seen;
        g_seen = &seen;
        seen.deadline_after_first = 400ms;
        if (!run_loop()) return std::string("the deadline never ended the loop's sleep");
        std::lock_guard lock(seen.mutex);
        std::ostringstream out;
        if (seen.updates.size() < 2) out << "only " << seen.updates.size() << " rounds; ";
        // The first round runs at once and sets the deadline; every later one waits for it.
        const SteadyClock::time_point due = seen.updates.front() + 400ms;
        for (std::size_t i = 1; i < seen.updates.size(); ++i) {
            if (seen.updates[i] < due) {
                out << "round " << i << " came "
                    << std::chrono::duration_cast<std::chrono::microseconds>(due - seen.updates[i]).count()
                    << " us early; ";
            }
        }
        if (seen.updates.back() - due > 5s) out << "the deadline was met " << ms_between(due, seen.updates.back()) << " ms late";
        return out.str();
    });
    EXPECT_EQ(report, "");
}

TEST(RunningLoop, ASendFromAnotherThreadEndsTheSleepAtOnce) {
    const std::string report = in_child([] {
        Seen seen;
        g_seen = &seen;
        auto [tx, rx] = channel::make_channel<int>();
        seen.inbox.emplace(std::move(rx));
        SteadyClock::time_point sent{};
        std::thread sender([&sent, tx = std::move(tx)] {
            std::this_thread::sleep_for(300ms);
            sent = SteadyClock::now();
            tx.send(7);
        });
        const bool ended = run_loop();
        sender.join();
        if (!ended) return std::string("the loop slept through the send");
        std::lock_guard lock(seen.mutex);
        std::ostringstream out;
        if (!seen.received) return std::string("the value never arrived");
        if (*seen.received - sent > 2s) out << "the send took " << ms_between(sent, *seen.received) << " ms to arrive; ";
        if (seen.updates.size() > 4) out << seen.updates.size() << " rounds: an idle loop runs none of its own";
        seen.inbox.reset();
        return out.str();
    });
    EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace vask_ui::launch
