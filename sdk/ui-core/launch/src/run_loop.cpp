// The loop that drives the root widget. It builds the root through the launch spec, keeps
// calling update, and sleeps between rounds until a background sender wakes it or a short
// interval passes (the root polls its channels in update). The window itself comes with the
// drawing layer; this loop runs the same program logic without one.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

#include "vask_ui/launch/launch_spec.hpp"
#include "vask_ui/wake/wake.hpp"

namespace vask_ui::launch {
namespace {

std::atomic<bool> g_stop{false};

extern "C" void on_stop_signal(int) { g_stop.store(true); }

struct Waker {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;

    void wake() {
        {
            std::lock_guard lock(mutex);
            woken = true;
        }
        cv.notify_one();
    }

    void wait_for(std::chrono::milliseconds interval) {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, interval, [this] { return woken; });
        woken = false;
    }
};

widget::BoxedWidget build_root(const LaunchSpec& spec, const LaunchContext& context) {
    if (context.scene_name.has_value() && spec.scene_for_name != nullptr) {
        SceneAnswer answer;
        return std::move(spec.scene_for_name(answer, context).root);
    }
    if (spec.default_root != nullptr) return spec.default_root();
    return nullptr;
}

}  // namespace

void run_or_exit(const LaunchSpec& spec) {
    const LoopOptions options = parse_loop_options(process_arguments());
    LaunchContext context{options.scene};
    const WindowSize size =
        spec.window_size_for_scene != nullptr ? spec.window_size_for_scene(context) : WindowSize{1280, 800};

    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    Waker waker;
    wake::install_loop_waker([&waker] { waker.wake(); });

    widget::BoxedWidget root = build_root(spec, context);
    if (root) {
        widget::LayoutContext layout{nullptr, Size{static_cast<double>(size.width), static_cast<double>(size.height)}};
        root->apply_layout(Rect{0, 0, layout.available.width, layout.available.height}, layout);
        std::uint64_t rounds = 0;
        while (!g_stop.load()) {
            if (options.frames.has_value() && rounds >= *options.frames) break;
            const bool changed = root->update();
            if (changed) {
                root->apply_layout(Rect{0, 0, layout.available.width, layout.available.height}, layout);
            }
            ++rounds;
            // Something arrived: look again at once, it may not be the only answer waiting.
            if (!changed) waker.wait_for(std::chrono::milliseconds(root->needs_idle_sync() ? 16 : 250));
        }
    }
    // Widgets are dropped before the waker they may still reach through their channels.
    root.reset();
    wake::remove_loop_waker();
}

}  // namespace vask_ui::launch
