/*
 * Checks the geometry that layout produces and, for images and scroll views, what is then drawn.
 * The tests build small widget trees from boxes of known size, lay them out in a given rectangle
 * and compare the children's rectangles with sums worked out by hand. Rows are also asked for
 * placements directly, and columns for their preferred size without a height bound. Text is
 * measured by one shared fixed measurer, so the numbers do not depend on installed fonts.
 */
#include <gtest/gtest.h>

#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/card_grid.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/layout.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/image.hpp"
#include "vask_ui/widget/image_crop.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"
#include "vask_ui/widget/spacer.hpp"
#include "vask_ui/widget/testing/recording_painter.hpp"
#include "vask_ui/widget/text.hpp"

namespace vask_ui::widget {
namespace {

// Each context keeps a pointer to this object, so it has to outlive them; at namespace scope it
// does.
testing::FixedMeasurer measurer;
LayoutContext context_for(double width, double height) { return LayoutContext{&measurer, Size{width, height}}; }

// A childless container used as a building block with a known minimum width and height. The fields
// are floats, which hold the whole numbers used here exactly, so the exact comparisons below still
// work.
container::Container box(double min_width, bool expand, double height = 40.0) {
    container::Container c;
    c.min_width = static_cast<float>(min_width);
    c.expand = expand ? 1 : 0;
    c.height = static_cast<float>(height);
    return c;
}

TEST(PixelBuffers, ImageDrawsOnlyABufferOfExactlyWidthTimesHeightTimesFour) {
    struct Case { std::size_t bytes; std::uint32_t width, height; bool drawn; };
    // Two by two pixels need 2 * 2 * 4 = 16 bytes, so 15 and 17 are refused. An empty picture is
    // refused although its 0 bytes match the product. For UINT32_MAX squared the product is near
    // 2^66 and does not fit in 64 bits, so the size check must not be fooled by a wrapped value.
    const Case cases[] = {{16, 2, 2, true}, {15, 2, 2, false}, {17, 2, 2, false}, {0, 0, 0, false},
                          {16, UINT32_MAX, UINT32_MAX, false}, {4, 1, 1, true}};
    for (const Case& c : cases) {
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(c.bytes, 0);
        image::Image picture(bytes, c.width, c.height);
        picture.apply_layout(Rect{0, 0, 180, 220}, {});
        testing::RecordingPainter painter;
        picture.draw(painter, theme::Theme::dark(), 1.0, 1.0, {});
        EXPECT_EQ(painter.count("image"), c.drawn ? 1u : 0u) << c.bytes << " for " << c.width << "x" << c.height;

        image_crop::ImageCropEditor editor(bytes, c.width, c.height, LocalState<image_crop::CropSelection>({}));
        editor.apply_layout(Rect{0, 0, 280, 360}, {});
        testing::RecordingPainter editor_painter;
        editor.draw(editor_painter, theme::Theme::dark(), 1.0, 1.0, {});
        EXPECT_EQ(editor_painter.count("image"), c.drawn ? 1u : 0u);
        // A refused buffer leaves the editor without any drawing at all, so no frame or handles
        // appear round a missing picture.
        if (!c.drawn) {
            EXPECT_TRUE(editor_painter.calls.empty());
        }
    }
    // A null buffer has to be caught before its size is asked for.
    image::Image none(nullptr, 2, 2);
    testing::RecordingPainter painter;
    none.draw(painter, theme::Theme::dark(), 1.0, 1.0, {});
    EXPECT_TRUE(painter.calls.empty());
}

TEST(ImageFit, KeepsTheShapeInsideTheBox) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(100 * 50 * 4, 0);
    image::Image picture(bytes, 100, 50);
    // The scale is the smaller of 180 / 100 = 1.8 and 220 / 50 = 4.4. That gives 180 by 90, and
    // the 130 left over in height is split evenly, so the picture runs from 65 to 155.
    EXPECT_EQ(picture.picture_rect(Rect{0, 0, 180, 220}), (Rect{0, 65, 180, 155}));
}

// The fixed box takes 100 of 1000, and the two expanding boxes share the other 900. Their 450 each
// is above the minimum of 260, so the minimum does not come into play.
TEST(RowLayout, ExpandingChildrenShareTheRoomAndKeepTheirMinimum) {
    row::Row row = row::Row().push(box(260, true)).push(box(100, false)).push(box(260, true));
    row.spacing = 0.0;
    row.apply_layout(Rect{0, 0, 1000, 40}, context_for(1000, 40));
    // placements returns the rectangles, while apply_layout above is what gives the row the
    // rectangle checked at the end.
    auto rects = row.placements(Rect{0, 0, 1000, 40}, context_for(1000, 40));
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_DOUBLE_EQ(rects[0].width(), 450.0);
    EXPECT_DOUBLE_EQ(rects[1].width(), 100.0);
    EXPECT_DOUBLE_EQ(rects[2].x1, 1000.0);
    EXPECT_EQ(row.get_rect(), (Rect{0, 0, 1000, 40}));
}

// The frame stops growing at 920, and the two spacers share the remaining 360. Each gets 180,
// which is where the frame starts.
TEST(RowLayout, SpacersCentreACappedFrame) {
    container::Container frame;
    frame.max_width = 920.0f;
    frame.center = 1;
    column::Column content;
    content.fill_width = 1;
    row::Row page = row::Row().push(spacer::Spacer()).push(std::move(frame).with_child(std::move(content))).push(spacer::Spacer());
    page.spacing = 0.0;
    auto rects = page.placements(Rect{0, 0, 1280, 800}, context_for(1280, 800));
    EXPECT_DOUBLE_EQ(rects[1].width(), 920.0);
    EXPECT_DOUBLE_EQ(rects[1].x0, 180.0);
}

// Three boxes need 3 * 260 + 2 * 10 = 800, which fits in 900. In 540 only two fit, with 530, so
// the third starts a new line at 40 for the first line's height plus 10 of spacing.
TEST(RowLayout, WrappingMovesWhatDoesNotFitToANewLine) {
    row::Row row = row::Row().push(box(260, true)).push(box(260, true)).push(box(260, true));
    row.wrap = 1;
    row.spacing = 10.0;
    auto wide = row.placements(Rect{0, 0, 900, 500}, context_for(900, 500));
    EXPECT_DOUBLE_EQ(wide[2].y0, 0.0);
    auto narrow = row.placements(Rect{0, 0, 540, 500}, context_for(540, 500));
    EXPECT_DOUBLE_EQ(narrow[1].y0, 0.0);
    EXPECT_DOUBLE_EQ(narrow[2].y0, 50.0);
    EXPECT_DOUBLE_EQ(narrow[2].width(), 540.0);  // alone on its line, it takes the whole width
    // Without wrapping the row stays on one line even though 520 is less than the 800 it needs.
    row.wrap = 0;
    auto unwrapped = row.placements(Rect{0, 0, 520, 500}, context_for(520, 500));
    EXPECT_DOUBLE_EQ(unwrapped[2].y0, 0.0);
}

TEST(CardGridLayout, ColumnsFollowTheColumnWidths) {
    struct Case { double width; std::size_t columns; };
    // Three columns of 330 need at least 990 and so do not fit in 920; four need 1320 and do not
    // fit in 1300; two need 660 and do not fit in 500. A width of zero still gives one column,
    // which keeps the count usable as a divisor.
    const Case cases[] = {{920, 2}, {1300, 3}, {500, 1}, {0, 1}};
    card::CardGrid grid;
    grid.min_column_width = 330.0;
    for (const Case& c : cases) EXPECT_EQ(grid.column_count(c.width), c.columns) << c.width;
    for (int i = 0; i < 3; ++i) grid.cards.push_back(std::make_unique<card::Card>(text::Text("Job")));
    grid.apply_layout(Rect{0, 0, 920, 1000}, context_for(920, 1000));
    ASSERT_EQ(grid.cells.size(), 3u);
    EXPECT_DOUBLE_EQ(grid.cells[0].width(), (920 - card::CardGrid::kGap) / 2);
    // With two columns the third card starts the second line of cells, below the first.
    EXPECT_GT(grid.cells[2].y0, grid.cells[0].y1);
    // Cards and cells run in parallel: the card at an index is laid out in the cell at the same
    // index.
    EXPECT_EQ(grid.cards[1]->get_rect(), grid.cells[1]);
}

TEST(ScrollableLayout, ScrollsWithinTheContentAndClipsTheChild) {
    column::Column tall;
    for (int i = 0; i < 10; ++i) tall = std::move(tall).push(box(0, false, 100));
    scrollable::Scrollable scroll = scrollable::Scrollable().with_child(std::move(tall));
    scroll.apply_layout(Rect{0, 0, 300, 400}, context_for(300, 400));
    // Ten boxes of 100 make 1000 of content, of which the viewport shows 400, so 600 is the
    // furthest it can scroll.
    EXPECT_DOUBLE_EQ(scroll.max_offset(), 600.0);
    event::EventContext context;
    // A delta this large would go past the end, and the offset is held at the maximum.
    scroll.handle_event(event::Scroll{10, 10, 0, 100}, context);
    EXPECT_DOUBLE_EQ(scroll.offset(), 600.0);
    EXPECT_TRUE(context.relayout);
    // The event changes the offset and asks for a new layout. The child's rectangle follows in
    // that layout, which puts its top 600 above the viewport.
    scroll.apply_layout(Rect{0, 0, 300, 400}, context_for(300, 400));
    EXPECT_DOUBLE_EQ(scroll.children()[0]->get_rect().y0, -600.0);
    scroll.handle_event(event::Scroll{400, 10, 0, -1}, context);  // outside the viewport
    EXPECT_DOUBLE_EQ(scroll.offset(), 600.0);

    testing::RecordingPainter painter;
    scroll.draw(painter, theme::Theme::dark(), 1.0, 1.0, {});
    ASSERT_FALSE(painter.calls.empty());
    // The clip has to come before the child's drawing, since most of the child lies outside the
    // viewport.
    EXPECT_EQ(painter.calls.front().kind, "push_clip");
    EXPECT_EQ(painter.calls.front().rect, (Rect{0, 0, 300, 400}));
    EXPECT_TRUE(scroll.thumb_rect().has_value());
}

// A page of a header, a scrolling body and a footer, framed by a stretching row as the screens
// frame their pages; the body holds `body_height` of content.
row::Row framed_page(double body_height) {
    column::Column body;
    body = std::move(body).push(box(0, false, body_height));
    column::Column page;
    page.stretch = 1;
    // push is called on the moved column and its result assigned back, so the settings made
    // before, such as stretch, are carried along.
    page = std::move(page)
               .push(box(0, false, 40))
               .push(scrollable::Scrollable().with_child(std::move(body)))
               .push(box(0, false, 50));
    row::Row frame;
    frame.stretch = 1;
    frame.spacing = 0.0;
    return std::move(frame).push(std::move(page));
}

// Header and footer take 40 + 50 of the 300, which leaves 210. The body gets the smaller of that
// and its content, and the footer starts 40 below that height: for a content of 100 at 140, for
// 2000 at 250.
TEST(ColumnLayout, ScrollingBodyGivesUpHeightSoTheFooterStaysInTheWindow) {
    struct Case { double body; double window; double body_shown; double footer_top; };
    const Case cases[] = {
        {2000, 300, 210, 250},  // too tall: the body scrolls, the footer ends at the window's edge
        {100, 300, 100, 140},   // room to spare: nothing grows, the footer follows the body
        {210, 300, 210, 250},   // exactly enough
    };
    for (const Case& c : cases) {
        row::Row frame = framed_page(c.body);
        frame.apply_layout(Rect{0, 0, 400, c.window}, context_for(400, c.window));
        // The frame's one child is the page, whose children come in the order they were pushed:
        // header, scrolling body, footer.
        std::vector<Widget*> page = frame.children_mut().at(0)->children_mut();
        ASSERT_EQ(page.size(), 3u);
        EXPECT_DOUBLE_EQ(page[1]->get_rect().height(), c.body_shown) << c.body;
        EXPECT_DOUBLE_EQ(page[2]->get_rect().y0, c.footer_top) << c.body;
        EXPECT_DOUBLE_EQ(page[2]->get_rect().height(), 50.0) << c.body;
    }
}

// On a single line both boxes grow from 40 and 60 to the row's 300. In the second part two boxes
// of 300 do not fit side by side in 400, so each lands on its own line.
TEST(RowLayout, StretchingRowHandsItsWholeHeightOnlyOnOneLine) {
    row::Row one;
    one.stretch = 1;
    one = std::move(one).push(box(0, false, 40)).push(box(0, false, 60));
    one.apply_layout(Rect{0, 0, 400, 300}, context_for(400, 300));
    EXPECT_DOUBLE_EQ(one.children()[0]->get_rect().height(), 300.0);
    EXPECT_DOUBLE_EQ(one.children()[1]->get_rect().height(), 300.0);

    // Wrapped lines keep their own heights.
    row::Row wrapped;
    wrapped.stretch = 1;
    wrapped.wrap = 1;
    wrapped = std::move(wrapped).push(box(300, false, 40)).push(box(300, false, 60));
    wrapped.apply_layout(Rect{0, 0, 400, 300}, context_for(400, 300));
    EXPECT_DOUBLE_EQ(wrapped.children()[0]->get_rect().height(), 40.0);
    EXPECT_DOUBLE_EQ(wrapped.children()[1]->get_rect().height(), 60.0);
}

TEST(ColumnLayout, MeasuresWrappedTextAtTheOfferedWidth) {
    column::Column column;
    column.stretch = 1;
    column = std::move(column).push(text::Text(std::string(40, 'a')));  // 280 px on one line
    // The 280 px of text fill two lines at 140 px, so the column must pass the offered width on to
    // the text when it measures; at 400 px one line is enough.
    Size narrow = layout::preferred_size(column, context_for(140, layout::kUnbounded));
    EXPECT_DOUBLE_EQ(narrow.height, 36.0);  // two lines of 18
    Size wide = layout::preferred_size(column, context_for(400, layout::kUnbounded));
    EXPECT_DOUBLE_EQ(wide.height, 18.0);
}

// A screen whose middle scrolls: a fixed header, a scroll view over tall content, a fixed
// footer, in a window of a given height.
struct ScrolledPage {
    double window_height;
    double scroll_height;  // what the scroll view gets
    double footer_bottom;
};

class ColumnWithScrollView : public ::testing::TestWithParam<ScrolledPage> {};

// The fixed children take 160. A window of 820 leaves 660 for 1000 of content, so the scroll view
// shrinks to 660. A window of 1400 leaves 1240, but the view stays at 1000 and the footer ends at
// 1160. In 120 the view drops to 0, not below, and the footer runs past the window to 160.
TEST_P(ColumnWithScrollView, GivesTheScrollViewWhatTheFixedChildrenLeave) {
    const ScrolledPage page = GetParam();
    column::Column tall;
    for (int i = 0; i < 10; ++i) tall = std::move(tall).push(box(0, false, 100));
    column::Column screen = column::Column()
                                .push(box(0, false, 100))
                                .push(scrollable::Scrollable().with_child(std::move(tall)))
                                .push(box(0, false, 60));
    const Rect window{0, 0, 520, page.window_height};
    screen.apply_layout(window, context_for(520, page.window_height));
    const auto parts = screen.children();
    // The parts are in push order, so index 1 is the scroll view between header and footer.
    EXPECT_DOUBLE_EQ(parts[1]->get_rect().height(), page.scroll_height);
    EXPECT_DOUBLE_EQ(parts[2]->get_rect().height(), 60.0) << "a fixed child keeps its height";
    EXPECT_DOUBLE_EQ(parts[2]->get_rect().y1, page.footer_bottom);
    EXPECT_DOUBLE_EQ(parts[0]->get_rect().y0, 0.0);
}

// The height is cast to int because to_string on a double would put a decimal point in the test
// name, which GoogleTest does not accept. The heights must also differ, as names have to be
// unique.
INSTANTIATE_TEST_SUITE_P(WindowHeights, ColumnWithScrollView,
                         ::testing::Values(ScrolledPage{820, 660, 820},   // content taller: shrinks to fit
                                           ScrolledPage{1400, 1000, 1160},  // content shorter: nothing grows
                                           ScrolledPage{120, 0, 160}),    // not even the fixed parts fit
                         [](const auto& info) { return "Window" + std::to_string(int(info.param.window_height)); });

// The two views hold 500 each, and with the fixed 200 the column needs 1200 in a window of 600.
// Each view gives up half of the missing 600 and ends at 200.
TEST(ColumnLayout, TwoScrollViewsShareTheShortfallAndFixedChildrenNeverShrink) {
    // A lambda rather than one object, because each scroll view is moved into its column.
    auto tall = [] {
        column::Column c;
        for (int i = 0; i < 5; ++i) c = std::move(c).push(box(0, false, 100));
        return scrollable::Scrollable().with_child(std::move(c));
    };
    column::Column screen = column::Column().push(tall()).push(box(0, false, 200)).push(tall());
    screen.apply_layout(Rect{0, 0, 400, 600}, context_for(400, 600));
    const auto parts = screen.children();
    EXPECT_DOUBLE_EQ(parts[0]->get_rect().height(), 200.0);
    EXPECT_DOUBLE_EQ(parts[1]->get_rect().height(), 200.0);
    EXPECT_DOUBLE_EQ(parts[2]->get_rect().y1, 600.0);

    // Measured without a bound, an inset column is as tall as its children: its scroll view does
    // not grow into the unbounded room.
    column::Column framed = column::Column().push(tall()).push(box(0, false, 100));
    framed.inset = 24.0;
    // Content of 500, the box of 100 and the inset of 24 at top and bottom add up to 648.
    EXPECT_DOUBLE_EQ(layout::preferred_size(framed, context_for(400, layout::kUnbounded)).height, 648.0);

    // Without a scroll view nothing gives way: the column keeps every natural height.
    column::Column fixed = column::Column().push(box(0, true, 500)).push(box(0, false, 200));
    fixed.apply_layout(Rect{0, 0, 400, 600}, context_for(400, 600));
    // The boxes need 500 + 200 = 700 and keep it, so the second one ends 100 below the window.
    EXPECT_DOUBLE_EQ(fixed.children()[1]->get_rect().y1, 700.0);
}

}  // namespace
}  // namespace vask_ui::widget
