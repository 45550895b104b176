/*
 * Checks what take_stray_wheel does with a wheel turn depending on where the pointer is: outside
 * the scroll view it moves the view and returns true, while over the view, at either end of its
 * range or without a view it moves nothing and returns false.
 */
#include <gtest/gtest.h>

#include "../src/main_scroll.hpp"
#include "screen_fixture.hpp"

namespace vask_ui::launch {
namespace {

using testing::buttons;
using testing::lay_out;
using testing::screen;
using testing::scroll_view;

// A title, a scroll view of ten 100 px buttons and a footer in a 520 by 400 window: the view
// lies between the title and the footer.
TEST(StrayWheel, OutsideEveryScrollViewScrollsTheMainOne) {
    struct Case {
        const char* what;
        double start;  // the view's offset before the wheel
        double x, y, dy;
        bool taken;
        double offset;  // after it
    };
    // One wheel step is 24 units: 3 steps down from 0 give 72, and 2 steps up from 300 give 300 -
    // 48 = 252.
    const std::vector<Case> cases = {
        {"over the title, down", 0, 10, 5, 3, true, 72},
        {"over the footer, down", 0, 500, 390, 1, true, 24},
        {"over the title, up", 300, 10, 5, -2, true, 252},
        {"over the title, up at the top", 0, 10, 5, -2, false, 0},
        {"over the view itself", 0, 260, 200, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = screen("Dashboard", buttons(10));
        lay_out(*root);
        scroll_view(*root).scroll_by(c.start);
        // Laid out again so that the wheel meets the tree as it stands at the starting offset.
        lay_out(*root);
        const Rect view = scroll_view(*root).get_rect();
        ASSERT_TRUE(view.contains(260, 200));
        ASSERT_FALSE(view.contains(10, 5));
        ASSERT_FALSE(view.contains(500, 390));
        EXPECT_EQ(main_scroll::take_stray_wheel(*root, event::Scroll{c.x, c.y, 0, c.dy}), c.taken);
        EXPECT_DOUBLE_EQ(scroll_view(*root).offset(), c.offset);
    }
}

TEST(StrayWheel, AtTheEndOrWithoutAScrollViewNothingMoves) {
    auto root = screen("Dashboard", buttons(10));
    lay_out(*root);
    // Far more than the content's height, so the offset stops at its largest value, which is read
    // back as the end.
    scroll_view(*root).scroll_by(1e6);
    lay_out(*root);
    const double end = scroll_view(*root).offset();
    ASSERT_GT(end, 0.0);
    EXPECT_FALSE(main_scroll::take_stray_wheel(*root, event::Scroll{10, 5, 0, 3}));
    EXPECT_DOUBLE_EQ(scroll_view(*root).offset(), end);

    widget::column::Column plain;
    plain = std::move(plain).push(widget::text::Text("No scroll view here"));
    lay_out(plain);
    EXPECT_FALSE(main_scroll::take_stray_wheel(plain, event::Scroll{10, 5, 0, 3}));
}

}  // namespace
}  // namespace vask_ui::launch
