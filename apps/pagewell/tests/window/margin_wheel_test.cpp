/*
 * Turns the wheel over the empty margins beside the dashboard's column, in the real program on a
 * virtual desktop, and checks that the dashboard scrolls. Two readings of the layout are compared,
 * one from before the wheel and one polled after it; a keyed control that now stands higher is the
 * proof of scrolling. The window is shortened first, because content that fits has nothing to
 * scroll.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "virtual_desktop.hpp"

namespace pagewell::window_test {
namespace {

constexpr int kWidth = 1280;
constexpr int kShortHeight = 360;  // shorter than the dashboard, so that it scrolls

// Whether a control that was on screen before now stands higher, as the dashboard's content
// does when it scrolls.
bool some_moved_up(const std::vector<Seen>& before, const std::vector<Seen>& now) {
    for (const Seen& b : before) {
        for (const Seen& n : now) {
            // The key pairs a control with itself across the two readings, so controls without one
            // are passed over. Index 1 is the top edge, and the move must exceed one unit: from
            // 200 to 199.5 does not count, to 198 does.
            if (!b.key.empty() && n.key == b.key && n.kind != "Scrollable" && n.rect[1] < b.rect[1] - 1.0) return true;
        }
    }
    return false;
}

bool has_keys(const std::vector<Seen>& widgets) {
    for (const Seen& w : widgets) {
        if (!w.key.empty()) return true;
    }
    return false;
}

TEST(MarginWheel, TheWheelBesideTheColumnScrollsTheDashboard) {
    if (std::optional<std::string> missing = missing_prerequisite()) {
        if (std::getenv("CI") != nullptr) FAIL() << *missing;
        GTEST_SKIP() << *missing;
    }
    VirtualDesktop desktop({"--scene", "active"});
    ASSERT_TRUE(desktop.wait_until([](const auto& w) { return has_keys(w); }))
        << "the dashboard never came";
    ASSERT_TRUE(desktop.find_window());
    ASSERT_TRUE(desktop.resize(kWidth, kShortHeight));
    ASSERT_TRUE(desktop.wait_until([&](const auto&) {
        const auto r = desktop.report();
        return r && (*r)["window"]["height"] == double(kShortHeight);
    })) << "the window did not shorten";
    // Both margins, left then right of the column: no scroll view reaches them.
    for (const double x : {40.0, kWidth - 40.0}) {
        // Read anew for each margin: the first pass leaves the dashboard scrolled, and the second
        // has to move it further from there.
        const std::vector<Seen> before = desktop.widgets();
        for (const Seen& w : before) {
            if (w.kind == "Scrollable") {
                ASSERT_FALSE(w.rect[0] <= x && x <= w.rect[2]) << "a scroll view reaches x = " << x;
            }
        }
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            desktop.scroll_down(x, kShortHeight / 2.0, 3);
            moved = desktop.wait_until([&](const auto& now) { return some_moved_up(before, now); },
                                       std::chrono::seconds(5));
        }
        EXPECT_TRUE(moved) << "the wheel at x = " << x << " did not scroll the dashboard; it shows:\n"
                           << desktop.report()->dump(1);
    }
}

}  // namespace
}  // namespace pagewell::window_test
