/*
 * Checks how focus moves through a laid-out screen and how that works together with scrolling. The
 * tests build a screen from the shared fixture, lay it out, move the focus or send a key, and then
 * look at widget ids, rectangles and scroll offsets. Layout comes first because visibility is
 * judged by position, and it is repeated after scrolling so that the rectangles match the new
 * offset.
 */
#include <gtest/gtest.h>

#include "vask_ui/launch/focus.hpp"
#include "screen_fixture.hpp"

namespace vask_ui::launch {
namespace {

using testing::buttons;
using testing::content_child;
using testing::lay_out;
using testing::scroll_view;
using testing::screen;

// Ids make a failed comparison readable; a widget without one shows up as "?".
std::vector<std::string> keys(const std::vector<widget::Widget*>& order) {
    std::vector<std::string> out;
    for (widget::Widget* w : order) out.push_back(w->widget_id().value_or("?"));
    return out;
}

TEST(TabOrder, HoldsControlsTheWindowShowsOrCanScrollToAndLeavesTheRestOut) {
    // The scroll view holds controls, so it is no stop of its own; "lost" lies below the window
    // outside any scroll view, so no scrolling can bring it into sight.
    widget::column::Column overflow = widget::column::Column()
                                          .push(testing::tall_button("shown"))
                                          .push(testing::tall_button("half"))
                                          .push(testing::tall_button("lost"));
    overflow.apply_layout(Rect{0, 0, 520, 150}, {});
    widget::Widget& lost = *overflow.children_mut()[2];
    // Guards the setup: if the buttons became shorter and the third one moved into the window, the
    // expectation below would no longer test what it should.
    EXPECT_GE(lost.get_rect().y0, 150.0);
    EXPECT_EQ(keys(focus::tab_order(overflow)), (std::vector<std::string>{"shown", "half"}));

    // The contrast to the plain column: all six controls inside the scroll view are stops, whether
    // in sight or not, and the footer outside it comes last.
    auto root = screen("Title", buttons(6));
    lay_out(*root);
    EXPECT_EQ(keys(focus::tab_order(*root)),
              (std::vector<std::string>{"item0", "item1", "item2", "item3", "item4", "item5", "footer"}));
}

TEST(TabOrder, FirstTabLandsOnTheFirstControlInSightAndShiftTabOnTheLast) {
    auto root = screen("Title", buttons(10));
    lay_out(*root);
    scroll_view(*root).scroll_by(450);  // item4 is the first one partly in sight
    lay_out(*root);
    widget::Widget* first = focus::move(*root, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->widget_id(), "item4");

    // With the focus dropped, the backward move has no control to start from, just like the
    // forward move before it.
    first->set_focus(false);
    widget::Widget* last = focus::move(*root, true);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->widget_id(), "footer") << "the footer is on screen below the scroll view";
}

TEST(TabOrder, TabScrollsTheFocusedControlIntoView) {
    auto root = screen("Title", buttons(10));
    lay_out(*root);
    const Rect viewport = scroll_view(*root).get_rect();
    // Starting at index 2, five forward moves end at index 7; seven backward moves from there end
    // at index 0.
    content_child(*root, 2).set_focus(true);
    for (int i = 0; i < 5; ++i) {
        focus::move(*root, false);
        // Laid out after each move, so the next one starts from current positions.
        lay_out(*root);
    }
    widget::Widget& focused = content_child(*root, 7);
    ASSERT_TRUE(focused.is_focused());
    EXPECT_GT(scroll_view(*root).offset(), 0.0);
    EXPECT_GE(focused.get_rect().y0, viewport.y0);
    EXPECT_LE(focused.get_rect().y1, viewport.y1);

    // Back up to the top.
    for (int i = 0; i < 7; ++i) {
        focus::move(*root, true);
        lay_out(*root);
    }
    EXPECT_TRUE(content_child(*root, 0).is_focused());
    // Reaching the first control must bring the view all the way back, not merely until that
    // control is partly in sight.
    EXPECT_DOUBLE_EQ(scroll_view(*root).offset(), 0.0);
}

TEST(TabOrder, AFocusedScrollViewHandsTheFocusToItsFirstControl) {
    auto root = screen("Title", buttons(3));
    lay_out(*root);
    // The focus is set directly here, since a scroll view that holds controls is not reached by
    // Tab.
    scroll_view(*root).set_focus(true);
    widget::Widget* next = focus::move(*root, false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->widget_id(), "item0");
    EXPECT_FALSE(scroll_view(*root).is_focused());
}

TEST(ScrollKeys, PageDownScrollsTheViewThatHoldsTheFocusedControl) {
    auto root = screen("Title", buttons(10));
    lay_out(*root);
    content_child(*root, 0).set_focus(true);
    event::EventContext context;
    // The key goes to the root, not to the scroll view, so the test also covers the way down the
    // tree. The focused control sits inside the view, and the event must come back marked as
    // handled.
    root->handle_event(event::KeyDown{event::Key::PageDown, 0}, context);
    EXPECT_GT(scroll_view(*root).offset(), 0.0);
    EXPECT_TRUE(context.handled);
}

}  // namespace
}  // namespace vask_ui::launch
