/*
 * Checks the concrete widget types, first as a group and then one by one. A table holds one maker
 * per type with the answers a new widget must give, and two tests walk it: one compares those
 * answers, the other gives and takes away the focus. The later tests cover ids, cursors, dirty
 * flags, the clamping of page numbers and the closing of a banner by pointer or key. Those that
 * ask about points call apply_layout first, because hits are judged against the rectangle it sets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "vask_ui/widget/banner.hpp"
#include "vask_ui/widget/button.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/card_grid.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/divider.hpp"
#include "vask_ui/widget/dropdown.hpp"
#include "vask_ui/widget/icon.hpp"
#include "vask_ui/widget/image.hpp"
#include "vask_ui/widget/image_crop.hpp"
#include "vask_ui/widget/number_input.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"
#include "vask_ui/widget/spacer.hpp"
#include "vask_ui/widget/text.hpp"
#include "vask_ui/widget/toggle.hpp"
#include "vask_ui/widget/toggle_group.hpp"

namespace vask_ui::widget {
namespace {

using image_crop::CropSelection;

struct FixedAnswers {
    const char* type_name;
    const char* short_name;
    // Makes a new widget on each call, so focus or flags set by one test cannot reach another.
    std::function<BoxedWidget()> make;
    // Empty means that the widget has no id, which is not the same as an id that is an empty
    // string.
    std::optional<std::string> id;
    bool focusable;
    std::uint8_t kind80;
    bool needs_redraw_when_new;
    bool layout_dirty_when_new;
};

// Fills the buffer with one value. The callers ask for 16 bytes for an image of 2 by 2, which is
// four bytes for each pixel.
image::Pixels pixels(std::size_t bytes) { return std::make_shared<const std::vector<std::uint8_t>>(bytes, 0x80); }

// Each row follows the order of the fields in FixedAnswers. Spacer is the one type here that needs
// no redraw when new. Button's id is present though empty, because it was made with "", while
// Toggle, NumberInput and Dropdown answer with a fixed id until they are given one.
std::vector<FixedAnswers> all_types() {
    return {
        {"vask_ui::widget::row::Row", "Row", [] { return std::make_unique<row::Row>(); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::column::Column", "Column", [] { return std::make_unique<column::Column>(); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::container::Container", "Container", [] { return std::make_unique<container::Container>(); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::card::Card", "Card", [] { return std::make_unique<card::Card>(text::Text("x")); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::card::CardGrid", "CardGrid", [] { return std::make_unique<card::CardGrid>(); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::scrollable::Scrollable", "Scrollable", [] { return std::make_unique<scrollable::Scrollable>(); }, std::nullopt, true, 255, true, true},
        {"vask_ui::widget::text::Text", "Text", [] { return std::make_unique<text::Text>("x"); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::image::Image", "Image", [] { return std::make_unique<image::Image>(pixels(16), 2, 2); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::icon::IconWidget", "IconWidget", [] { return std::make_unique<icon::IconWidget>(5, 34.0f, 1); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::spacer::Spacer", "Spacer", [] { return std::make_unique<spacer::Spacer>(); }, std::nullopt, false, 255, false, true},
        {"vask_ui::widget::divider::Divider", "Divider", [] { return std::make_unique<divider::Divider>(); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::page_preview::PagePreview", "PagePreview", [] { return std::make_unique<page_preview::PagePreview>("a", 1, 1); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::progress_bar::ProgressBar", "ProgressBar", [] { return std::make_unique<progress_bar::ProgressBar>(0.5); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::banner::Banner", "Banner", [] { return std::make_unique<banner::Banner>(banner::Banner::warning("t")); }, std::nullopt, false, 255, true, true},
        {"vask_ui::widget::button::Button", "Button", [] { return std::make_unique<button::Button>("", "Go", 0); }, std::string(), true, 255, true, true},
        {"vask_ui::widget::toggle::Toggle", "Toggle", [] { return std::make_unique<toggle::Toggle>(toggle::Toggle::from_state(LocalState<bool>(false))); }, std::string("toggle"), true, 255, true, true},
        {"vask_ui::widget::number_input::NumberInput", "NumberInput", [] { return std::make_unique<number_input::NumberInput>(number_input::NumberInput::from_state(LocalState<double>(1.0))); }, std::string("number_input"), true, 0, true, true},
        {"vask_ui::widget::dropdown::Dropdown", "Dropdown", [] { return std::make_unique<dropdown::Dropdown>(); }, std::string("dropdown"), true, 0, true, true},
        {"vask_ui::widget::toggle_group::ToggleGroup", "ToggleGroup", [] { return std::make_unique<toggle_group::ToggleGroup>(std::vector<std::string>{"a", "b"}, 0); }, std::nullopt, true, 255, true, true},
        {"vask_ui::widget::image_crop::ImageCropEditor", "ImageCropEditor", [] { return std::make_unique<image_crop::ImageCropEditor>(pixels(16), 2, 2, LocalState<CropSelection>(CropSelection{})); }, std::nullopt, true, 255, true, true},
    };
}

TEST(WidgetTypes, FixedAnswersOfEveryType) {
    const std::vector<FixedAnswers> types = all_types();
    // Has to be changed together with the table, so a row that gets lost does not go unnoticed.
    ASSERT_EQ(types.size(), 20u);
    for (const FixedAnswers& t : types) {
        SCOPED_TRACE(t.short_name);
        BoxedWidget widget = t.make();
        EXPECT_EQ(widget->type_name(), t.type_name);
        EXPECT_EQ(widget->short_type_name(), t.short_name);
        EXPECT_EQ(widget->widget_id(), t.id);
        EXPECT_EQ(widget->is_focusable(), t.focusable);
        EXPECT_EQ(widget->query_none_80(), t.kind80);
        // No layout has run yet, so the rectangle must still be the zero one.
        EXPECT_EQ(widget->get_rect(), Rect{});
        // Scrollable is the only type in the table that gives a pointer here; the others must
        // answer null.
        EXPECT_EQ(widget->as_any() != nullptr, std::string(t.short_name) == "Scrollable");
        EXPECT_FALSE(widget->query_false_70());
        EXPECT_FALSE(widget->adjust_layout_with_measure());
        EXPECT_EQ(widget->needs_redraw(), t.needs_redraw_when_new);
        EXPECT_EQ(widget->is_layout_dirty(), t.layout_dirty_when_new);
        EXPECT_TRUE(widget->is_enabled());
    }
}

// The focus moves by asking who holds it: a kind that takes the focus but does not say so sends
// the next Tab back to the first control.
TEST(WidgetTypes, EveryFocusableTypeSaysWhetherItHoldsTheFocus) {
    for (const FixedAnswers& t : all_types()) {
        // The table decides who is tested; the test above holds its focusable column against the
        // widgets' own answers.
        if (!t.focusable) continue;
        SCOPED_TRACE(t.short_name);
        BoxedWidget widget = t.make();
        // Asked before, during and after the focus, because a type with a constant answer would
        // pass one of these checks.
        EXPECT_FALSE(widget->is_focused());
        widget->set_focus(true);
        EXPECT_TRUE(widget->is_focused());
        widget->set_focus(false);
        EXPECT_FALSE(widget->is_focused());
    }
}

TEST(WidgetTypes, IdentifierFallbacks) {
    toggle::Toggle named = toggle::Toggle::from_state(LocalState<bool>(false));
    // An id that was set is kept even when empty; it does not fall back to "toggle", the answer of
    // a Toggle without one.
    named.id = "";
    EXPECT_EQ(named.widget_id(), std::optional<std::string>(""));
    EXPECT_EQ(dropdown::Dropdown().with_id("pagewell.print.printer").widget_id(), "pagewell.print.printer");
    EXPECT_EQ(number_input::NumberInput::from_state(LocalState<double>(1)).with_id("pagewell.print.copies").widget_id(),
              "pagewell.print.copies");
    // Text and ToggleGroup have no id when new, so what they answer here can only be the one just
    // given.
    text::Text label("x");
    label.set_id("t");
    EXPECT_EQ(label.widget_id(), "t");
    EXPECT_EQ(toggle_group::ToggleGroup({"a"}, 0).with_id("g").widget_id(), "g");
}

TEST(WidgetTypes, FocusAndCursorAnswers) {
    button::Button button("b", "Go", 0);
    button.set_enabled(false);
    button.apply_layout(Rect{0, 0, 10, 10}, {});
    EXPECT_EQ(button.cursor_icon_at(0, 0), 3);   // disabled buttons still show it
    // The rectangle runs from 0 to 10 and its right edge is no longer part of it, so x = 0 is a
    // hit and x = 10 is not.
    EXPECT_EQ(button.cursor_icon_at(10, 5), kAbsentByte);
    EXPECT_FALSE(button.is_enabled());

    number_input::NumberInput input = number_input::NumberInput::from_state(LocalState<double>(1));
    input.apply_layout(Rect{0, 0, 150, 40}, {});
    EXPECT_EQ(input.cursor_icon_at(5, 5), 8);
    // The plus button has a cursor of its own within the field. Its place is read from the widget
    // after layout, so the test does not rest on its width.
    EXPECT_EQ(input.cursor_icon_at(input.plus_rect().x0 + 1, 5), 3);
    input.set_enabled(false);
    // Unlike the disabled button above, a disabled number input gives no cursor at all, and it
    // drops out of the focus order.
    EXPECT_EQ(input.cursor_icon_at(5, 5), kAbsentByte);
    EXPECT_FALSE(input.is_focusable());

    image_crop::ImageCropEditor editor(pixels(16), 2, 2, LocalState<CropSelection>(CropSelection{}));
    editor.set_focus(true);
    EXPECT_TRUE(editor.is_focused()) << "a focused editor says so, or Tab would start over after it";
    editor.set_focus(false);
    EXPECT_FALSE(editor.is_focused());
    // Gaining and losing the focus must not leave an interaction begun.
    EXPECT_EQ(editor.interaction(), image_crop::Interaction::Resting);

    scrollable::Scrollable scroll;
    EXPECT_FALSE(scroll.is_focused());
    scroll.set_focus(true);
    EXPECT_TRUE(scroll.is_focused());
    // Differs from the base class, whose default description has the number 2.
    EXPECT_EQ(scroll.accessibility().number, 0);
}

TEST(WidgetTypes, TextAtPointOnlyForAButtonWithText) {
    button::Button button("b", "Go", 0);
    button.apply_layout(Rect{0, 0, 10, 10}, {});
    auto hit = button.text_at_point_64(0, 0);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->second, "Go");
    EXPECT_FALSE(button.text_at_point_64(10, 5).has_value());
    // An empty text counts as none. The point asked about next lies well inside, so a miss cannot
    // explain the empty answer.
    button.set_text(std::string());
    EXPECT_FALSE(button.text_at_point_64(1, 1).has_value());
}

TEST(WidgetTypes, BookkeepingFlags) {
    text::Text label("x");
    // A new label needs a redraw anyway, so the flag has to be cleared first, or the check after
    // set_size would prove nothing.
    label.mark_drawn();
    EXPECT_FALSE(label.needs_redraw());
    label.set_size(13.0f);
    EXPECT_TRUE(label.needs_redraw());
    EXPECT_TRUE(label.is_layout_dirty());

    progress_bar::ProgressBar waiting = progress_bar::ProgressBar::indeterminate();
    waiting.mark_drawn();
    // An indeterminate bar keeps moving, so it asks for another frame and a redraw even right
    // after it was drawn. With motion off it rests, and the earlier mark_drawn is enough.
    EXPECT_TRUE(waiting.needs_animation_frame());
    EXPECT_TRUE(waiting.needs_redraw());
    waiting.set_motion_off(true);
    EXPECT_FALSE(waiting.needs_animation_frame());
    EXPECT_FALSE(waiting.needs_redraw());

    spacer::Spacer space;
    std::vector<Rect> damage;
    space.collect_damage(damage);
    EXPECT_TRUE(damage.empty());
    // Any layout settles a spacer, even an empty rectangle. The icon below differs: it stays dirty
    // until it gets a rectangle with a size.
    space.apply_layout(Rect{0, 0, 0, 0}, {});
    EXPECT_FALSE(space.is_layout_dirty());

    icon::IconWidget symbol(5, 34.0f, 1);
    symbol.apply_layout(Rect{-0.0, 0, 0, 0}, {});
    EXPECT_TRUE(symbol.is_layout_dirty());  // -0.0 counts as zero
    symbol.apply_layout(Rect{0, 0, 34, 34}, {});
    EXPECT_FALSE(symbol.is_layout_dirty());

    toggle_group::ToggleGroup group({"a", "b"}, 0);
    EXPECT_TRUE(group.is_layout_dirty());
    group.apply_layout(Rect{0, 0, 100, 36}, {});
    EXPECT_FALSE(group.is_layout_dirty());
    group.mark_drawn();
    EXPECT_FALSE(group.needs_redraw());
    group.set_focus(true);
    EXPECT_TRUE(group.needs_redraw());  // focus differs from the focus last drawn
}

TEST(PagePreview, ClampsPagesIntoRange) {
    struct Case { std::uint32_t current, count, want_current, want_count; };
    // Each row is current and count as given, then both as wanted. The count is raised to at least
    // 1 and the page is held between 1 and that count: 5 of 3 becomes 3 of 3, 0 of 4 becomes 1 of
    // 4, and 1 of 0 becomes 1 of 1. The last row would show a sum that wraps round to 0.
    const Case cases[] = {{0, 0, 1, 1}, {5, 3, 3, 3}, {2, 3, 2, 3}, {0, 4, 1, 4}, {1, 0, 1, 1}, {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX}};
    for (const Case& c : cases) {
        page_preview::PagePreview preview("Report", c.current, c.count);
        EXPECT_EQ(preview.current_page(), c.want_current) << c.current << " of " << c.count;
        EXPECT_EQ(preview.page_count(), c.want_count) << c.current << " of " << c.count;
        EXPECT_EQ(preview.get_rect(), Rect{});
    }
}

// Provides a banner of 400 by 80 that can be closed. press and move_to send one event each with a
// fresh context, so what one event reports does not mix with the next; only the banner itself
// remembers anything between them.
class BannerDismissal : public ::testing::Test {
protected:
    void SetUp() override {
        banner.set_dismissible(true);
        banner.apply_layout(Rect{0, 0, 400, 80}, {});
    }
    event::EventContext press() {
        event::EventContext context;
        // The press carries (0, 0) wherever the pointer was moved to, so a press that closes the
        // banner must have used the position of the last move.
        banner.handle_event(event::PointerDown{0, 0, event::PointerButton::Left, 1}, context);
        return context;
    }
    void move_to(Point p) {
        event::EventContext context;
        banner.handle_event(event::PointerMove{p.x, p.y}, context);
    }
    banner::Banner banner = banner::Banner::success("Saved").with_message("The file is ready.");
};

TEST_F(BannerDismissal, NewBannerIsNotDismissible) {
    // Made anew, because SetUp has already made the fixture's own banner dismissible.
    banner::Banner fresh = banner::Banner::warning("Careful");
    EXPECT_EQ(fresh.kind(), banner::kWarning);
    EXPECT_FALSE(fresh.message().has_value());
    EXPECT_FALSE(fresh.dismissible());
    EXPECT_EQ(fresh.theme(), theme::Theme::dark());
    EXPECT_EQ(banner.kind(), banner::kSuccess);
    EXPECT_EQ(banner.message(), "The file is ready.");
}

TEST_F(BannerDismissal, PressUsesTheLastRecordedPointerPosition) {
    // Before any move the position is (0, 0), outside the close button.
    EXPECT_FALSE(press().redraw);
    EXPECT_FALSE(banner.dismissed());
    // Has a usable place only because SetUp has laid the banner out.
    const Rect close = banner.dismiss_rect();
    move_to(Point{close.x0 + 1, close.y0 + 1});
    EXPECT_EQ(banner.cursor_icon_at(close.x0 + 1, close.y0 + 1), 3);
    event::EventContext first = press();
    EXPECT_TRUE(first.redraw);
    EXPECT_TRUE(banner.dismissed());
    EXPECT_TRUE(banner.collapsed());
    // The pointer has not moved, so this press falls on the same spot; a closed banner neither
    // handles it nor asks for a redraw.
    event::EventContext second = press();
    EXPECT_FALSE(second.redraw);
    EXPECT_FALSE(second.handled);
    EXPECT_EQ(banner.cursor_icon_at(close.x0 + 1, close.y0 + 1), 3);  // also after dismissal
    // A closed banner measures to nothing even when it is offered 400 by 800, so it takes up no
    // room.
    EXPECT_EQ(banner.measure(LayoutContext{nullptr, Size{400, 800}}), Size{});
}

TEST_F(BannerDismissal, PointerPositionsAreDividedByTheEventScale) {
    const Rect close = banner.dismiss_rect();
    event::EventContext moved;
    // At scale 2 the point sent is doubled, and the division brings it back to one unit inside the
    // button. The scale belongs to this event's context alone; press() makes a new one, so the
    // banner has to store the position already divided.
    moved.scale = 2.0;
    // In device pixels the point lies far outside the banner; in layout units it is on the button.
    banner.handle_event(event::PointerMove{(close.x0 + 1) * 2.0, (close.y0 + 1) * 2.0}, moved);
    EXPECT_TRUE(press().redraw);
    EXPECT_TRUE(banner.dismissed());
}

TEST_F(BannerDismissal, TabReachesTheCloseButtonAndEnterOrSpacePressesIt) {
    for (const event::Key key : {event::Key::Enter, event::Key::Space}) {
        // Each key needs its own banner, since one that was closed by Enter could not show
        // anything about Space.
        banner::Banner notice = banner::Banner::error("Could not print");
        notice.set_dismissible(true);
        notice.apply_layout(Rect{0, 0, 400, 80}, {});
        ASSERT_TRUE(notice.is_focusable());
        event::EventContext unfocused;
        notice.handle_event(event::KeyDown{key, 0}, unfocused);
        EXPECT_FALSE(notice.dismissed()) << "keys go only to the focused close button";
        notice.set_focus(true);
        event::EventContext context;
        notice.handle_event(event::KeyDown{key, 0}, context);
        EXPECT_TRUE(notice.dismissed());
        EXPECT_TRUE(context.handled);
        EXPECT_FALSE(notice.is_focusable()) << "a closed notice is no stop any more";
    }
}

TEST_F(BannerDismissal, NotDismissibleIgnoresPresses) {
    banner::Banner plain = banner::Banner::error("Failed");
    plain.apply_layout(Rect{0, 0, 400, 80}, {});
    event::EventContext context;
    // The same move and press that close a dismissible banner, at a point near the top right
    // corner. This banner was laid out alike but never made dismissible, so it must stay open and
    // give no cursor there.
    plain.handle_event(event::PointerMove{395, 5}, context);
    plain.handle_event(event::PointerDown{395, 5, event::PointerButton::Left, 1}, context);
    EXPECT_FALSE(plain.dismissed());
    EXPECT_EQ(plain.cursor_icon_at(395, 5), kAbsentByte);
}

}  // namespace
}  // namespace vask_ui::widget
