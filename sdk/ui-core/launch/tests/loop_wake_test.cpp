// The real loop, in this process on SDL's offscreen driver: when it sleeps, what ends the sleep,
// and that it does not wake before it has to. Each test stops the loop with a stop signal, the
// way a person's session ends it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "vask_ui/channel.hpp"
#include "vask_ui/deadline_clock.hpp"
#include "vask_ui/launch/launch_spec.hpp"

namespace vask_ui::launch {
namespace {

using namespace std::chrono_literals;

// What the root of the running loop saw; reached from the spec's plain function pointers.
struct Seen {
    std::mutex mutex;
    std::vector<SteadyClock::time_point> updates;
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

class RunningLoop : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = &seen;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override { g_seen = nullptr; }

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
        LaunchSpec spec;
        spec.application_id = "org.example.LoopTest";
        spec.default_root = make_root;
        spec.flags = {1, 0, 1, 0};
        run_or_exit(spec);
        done.store(true);
        watchdog.join();
        return !watchdog_fired.load();
    }

    Seen seen;
};

TEST_F(RunningLoop, AWidgetWithADeadlineIsUpdatedAtItAndNotBefore) {
    const SteadyClock::time_point start = SteadyClock::now();
    seen.deadline = start + 400ms;
    ASSERT_TRUE(run_loop()) << "the deadline never ended the loop's sleep";
    std::lock_guard lock(seen.mutex);
    ASSERT_GE(seen.updates.size(), 2u);
    const SteadyClock::time_point due = start + 400ms;
    // The first round runs at once; every later one waits for the deadline.
    for (std::size_t i = 1; i < seen.updates.size(); ++i) {
        EXPECT_GE(seen.updates[i], due) << "round " << i << " came "
                                        << std::chrono::duration_cast<std::chrono::microseconds>(due - seen.updates[i]).count()
                                        << " µs early";
    }
    EXPECT_LT(seen.updates.back() - due, 5s);
}

TEST_F(RunningLoop, ASendFromAnotherThreadEndsTheSleepAtOnce) {
    auto [tx, rx] = channel::make_channel<int>();
    seen.inbox.emplace(std::move(rx));
    SteadyClock::time_point sent{};
    std::thread sender([&, tx = std::move(tx)] {
        std::this_thread::sleep_for(300ms);
        sent = SteadyClock::now();
        tx.send(7);
    });
    const bool ended = run_loop();
    sender.join();
    ASSERT_TRUE(ended) << "the loop slept through the send";
    std::lock_guard lock(seen.mutex);
    ASSERT_TRUE(seen.received.has_value());
    EXPECT_LT(*seen.received - sent, 2s);
    EXPECT_LE(seen.updates.size(), 4u) << "an idle loop runs no rounds of its own";
    seen.inbox.reset();
}

}  // namespace
}  // namespace vask_ui::launch
