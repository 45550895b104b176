/*
 * Runs a FrameDriver against small widget trees and an offscreen target, and checks how much each
 * round lays out and paints and when the loop should wake next. Round times are mostly passed in
 * as offsets from a fixed start, so few tests need real waiting. A round asks the tree for
 * changes, lays it out if needed and hands the target a Repaint; the leaves count those calls and
 * the target keeps the repaints. The later tests paint real widgets and compare pixels, then check
 * damage and deadline values directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cairo.h>

#include <cstring>

#include "../src/frame_driver.hpp"
#include "pagewell/testing/case_name.hpp"
#include "vask_ui/paint/cairo_painter.hpp"
#include "vask_ui/widget/button.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/testing/recording_painter.hpp"
#include "vask_ui/widget/text.hpp"

namespace vask_ui::launch {
namespace {

using namespace std::chrono_literals;

// A leaf whose answers a test sets and which counts what the driver asks of it.
class Leaf : public widget::Widget {
public:
    // The place is only remembered here: get_rect stays empty until apply_layout copies it, so a
    // test that takes damage from a leaf must run a round first.
    explicit Leaf(Rect place) : place_(place) {}

    bool news = false;  // update reports a change once
    bool structure_changed = false;
    bool animating = false;
    std::optional<Deadline> deadline;
    int updates = 0;
    int layouts = 0;
    mutable int draws = 0;

    widget::LayoutRecord build_layout() const override { return {}; }
    void apply_layout(const Rect&, const widget::LayoutContext&) override {
        ++layouts;
        rect_ = place_;
    }
    void draw(paint::Painter& painter, const theme::Theme&, double, double, const widget::DrawContext&) const override {
        ++draws;
        painter.fill_rect(rect_, paint::Color{0.1, 0.2, 0.3, 1.0});
    }
    std::string_view short_type_name() const override { return "Leaf"; }
    Rect get_rect() const override { return rect_; }
    bool update() override {
        ++updates;
        // Hands out the flag and clears it in one step, so one piece of news is reported by one
        // round; left set, it would cause a rebuild every round.
        return std::exchange(news, false);
    }
    bool take_structure_dirty() override { return std::exchange(structure_changed, false); }
    bool needs_animation_frame() const override { return animating; }
    std::optional<Deadline> next_wake_deadline() const override { return deadline; }

private:
    Rect place_;
    Rect rect_{};
};

// Two leaves side by side: the left one at 10..50, the right one at 150..190.
class Pair : public widget::Widget {
public:
    // The gap from 50 to 150 keeps the leaves apart even after damage is widened by its margin:
    // the right leaf's area begins at 146, so repainting it can leave the left leaf undrawn.
    Pair() : left(Rect{10, 10, 50, 50}), right(Rect{150, 10, 190, 50}) {}
    Leaf left;
    Leaf right;

    widget::LayoutRecord build_layout() const override { return {}; }
    void apply_layout(const Rect& rect, const widget::LayoutContext& context) override {
        rect_ = rect;
        left.apply_layout(rect, context);
        right.apply_layout(rect, context);
    }
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const widget::DrawContext& context) const override {
        // Pair passes every draw on to both leaves; a leaf outside the damage is left out inside
        // draw_with_presence, which the draw counts rely on. Calling draw directly would count it
        // each time.
        left.draw_with_presence(painter, theme, scale, opacity, context);
        right.draw_with_presence(painter, theme, scale, opacity, context);
    }
    std::string_view short_type_name() const override { return "Pair"; }
    Rect get_rect() const override { return rect_; }
    std::vector<const Widget*> children() const override { return {&left, &right}; }
    std::vector<Widget*> children_mut() override { return {&left, &right}; }
    bool update() override {
        // Both leaves are asked before the results are joined; with the calls inside the || the
        // right one would be skipped whenever the left had news.
        const bool a = left.update();
        const bool b = right.update();
        return a || b;
    }
    bool take_structure_dirty() override {
        const bool a = left.take_structure_dirty();
        const bool b = right.take_structure_dirty();
        return a || b;
    }

private:
    Rect rect_{};
};

// An offscreen frame that keeps every repaint it was asked for.
class ImageTarget : public FrameTarget {
public:
    Size size{200, 60};
    double pixels_per_unit = 1.0;
    std::vector<Repaint> shown;
    paint::FrameSurface frame;

    Size logical_size() const override { return size; }
    double scale() const override { return pixels_per_unit; }
    void show(const paint::Color& background, const Repaint& repaint, const paint::FrameSurface::Step& step) override {
        shown.push_back(repaint);
        // Units become whole pixels, with any fraction cut off: 320 by 160 at 1.5 gives 480 by
        // 240. Done on every show, so a changed size takes effect at the next repaint.
        frame.resize(static_cast<int>(size.width * pixels_per_unit), static_cast<int>(size.height * pixels_per_unit));
        std::optional<std::span<const Rect>> areas;
        if (!repaint.whole) areas = std::span<const Rect>(repaint.areas);
        frame.repaint(background, pixels_per_unit, areas, step);
    }
};

// Fixture with a finished first round: each leaf starts at one update, one layout and one draw,
// and shown is empty, so its size in a test is the number of repaints since then.
class Driver : public ::testing::Test {
protected:
    Driver() : driver(tree, target, measurer, theme) {}

    // The first round always lays out and paints everything; the tests start after it.
    void SetUp() override {
        driver.round(t0);
        ASSERT_EQ(target.shown.size(), 1u);
        ASSERT_TRUE(target.shown[0].whole);
        target.shown.clear();
    }
    int layouts() const { return tree.left.layouts; }

    Pair tree;
    ImageTarget target;
    widget::testing::FixedMeasurer measurer;
    theme::Theme theme = theme::Theme::light();
    FrameDriver driver;
    Clock::time_point t0 = Clock::now();
};

TEST_F(Driver, AnUnchangedTreeIsNeitherLaidOutNorPaintedAgainAndTheLoopMaySleep) {
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(driver.round(t0 + i * 100ms));
    EXPECT_EQ(layouts(), 1);
    EXPECT_TRUE(target.shown.empty());
    EXPECT_EQ(tree.left.draws, 1);
    EXPECT_EQ(driver.wake_at(t0 + 1s), std::nullopt) << "nothing is due: sleep until an event or a wake";
    // One update from SetUp and five from the loop above.
    EXPECT_EQ(tree.left.updates, 6) << "every round still lets the tree take in what arrived";
}

TEST_F(Driver, NewsFromUpdateRebuildsTheFrameAndAsksForAnotherRoundAtOnce) {
    tree.right.news = true;
    EXPECT_TRUE(driver.round(t0 + 10ms));
    EXPECT_EQ(layouts(), 2);
    ASSERT_EQ(target.shown.size(), 1u);
    EXPECT_TRUE(target.shown[0].whole);
    EXPECT_FALSE(driver.round(t0 + 20ms)) << "the next round found nothing more";
    EXPECT_EQ(layouts(), 2);
}

// A picture that the painter left to its background worker is shown as soon as it is ready: the
// round after it was made repaints, though nothing else changed.
TEST_F(Driver, APictureFinishedInTheBackgroundIsPaintedAtOnce) {
    constexpr std::size_t kSide = 1200;  // more pixels than a frame makes at once
    auto page = std::make_shared<std::vector<std::uint8_t>>(kSide * kSide * 4, 200);
    // Read before the picture is handed over; a quick worker could otherwise finish first, and the
    // wait below would look for a rise that had already happened.
    const std::uint64_t before = paint::background_pictures_ready();
    {
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 50, 50);
        cairo_t* cr = cairo_create(scratch);
        paint::CairoPainter(cr).shared_image(Rect{0, 0, 50, 50}, page, kSide, kSide);
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
    }
    EXPECT_FALSE(driver.round(t0 + 10ms));
    for (int k = 0; k < 6000 && paint::background_pictures_ready() == before; ++k) std::this_thread::sleep_for(10ms);
    ASSERT_GT(paint::background_pictures_ready(), before) << "the worker never finished";
    target.shown.clear();
    driver.round(t0 + 20ms);
    ASSERT_EQ(target.shown.size(), 1u);
    EXPECT_TRUE(target.shown[0].whole);
    driver.round(t0 + 30ms);
    EXPECT_EQ(target.shown.size(), 1u) << "one picture is one repaint";
}

// Every request the loop can pass on, and what it costs.
struct Cause {
    std::string name;
    // A plain function pointer, so the lambdas in the table capture nothing and get the fixture's
    // parts as arguments. It runs after the first round, when the rectangles are already set.
    void (*apply)(Pair& tree, ImageTarget& target, FrameDriver& driver);
    bool lays_out;
    bool whole;
};

class DriverCauses : public Driver, public ::testing::WithParamInterface<Cause> {};

TEST_P(DriverCauses, LayOutAndPaintOnlyAsMuchAsTheCauseNeeds) {
    GetParam().apply(tree, target, driver);
    driver.round(t0 + 10ms);
    EXPECT_EQ(layouts(), GetParam().lays_out ? 2 : 1);
    ASSERT_EQ(target.shown.size(), 1u);
    EXPECT_EQ(target.shown[0].whole, GetParam().whole);
    if (!GetParam().whole) {
        ASSERT_EQ(target.shown[0].areas.size(), 1u);
        // The leaf at 150,10 to 190,50 grown by 4 units on each side: 150 - 4 = 146, 10 - 4 = 6,
        // 190 + 4 = 194, 50 + 4 = 54.
        EXPECT_EQ(target.shown[0].areas[0], (Rect{146, 6, 194, 54})) << "the right leaf and its margin";
        EXPECT_EQ(tree.left.draws, 1) << "a leaf far from the damage is not drawn again";
        EXPECT_EQ(tree.right.draws, 2);
    }
}

// The first four causes cost a layout and a whole repaint, a repaint request saves the layout, and
// damage also saves the rest of the frame.
INSTANTIATE_TEST_SUITE_P(
    Causes, DriverCauses,
    ::testing::Values(
        Cause{"StructureChange", [](Pair& t, ImageTarget&, FrameDriver&) { t.left.structure_changed = true; }, true,
              true},
        Cause{"Resize", [](Pair&, ImageTarget& target, FrameDriver&) { target.size = Size{300, 80}; }, true, true},
        Cause{"RoundHookChange",
              [](Pair&, ImageTarget&, FrameDriver& d) { d.set_round_hook([] { return true; }); }, true, true},
        Cause{"LayoutRequest", [](Pair&, ImageTarget&, FrameDriver& d) { d.plan().request_layout(); }, true, true},
        Cause{"RepaintRequest", [](Pair&, ImageTarget&, FrameDriver& d) { d.plan().request_repaint(); }, false, true},
        Cause{"DamagedWidget",
              [](Pair& t, ImageTarget&, FrameDriver& d) { d.plan().add_damage(t.right.get_rect()); }, false, false}),
    pagewell::testing::CaseName{});

TEST_F(Driver, AnAnimationRepaintsOnlyItsOwnRectangleAboutThirtyTimesASecond) {
    tree.right.animating = true;
    driver.round(t0 + 1ms);
    ASSERT_EQ(target.shown.size(), 1u);
    EXPECT_FALSE(target.shown[0].whole);
    // The next frame is counted from the one painted at 1 ms, not from the 2 ms asked about.
    EXPECT_EQ(driver.wake_at(t0 + 2ms), t0 + 1ms + kAnimationInterval);
    // Only 19 ms after the last frame, so within the interval: a round that runs early must not
    // speed the animation up.
    driver.round(t0 + 20ms);
    EXPECT_EQ(target.shown.size(), 1u) << "no frame before the interval is over";
    driver.round(t0 + 1ms + kAnimationInterval);
    ASSERT_EQ(target.shown.size(), 2u);
    ASSERT_EQ(target.shown[1].areas.size(), 1u);
    EXPECT_EQ(target.shown[1].areas[0], (Rect{146, 6, 194, 54}));
    EXPECT_EQ(layouts(), 1);
    EXPECT_EQ(tree.left.draws, 1);
    tree.right.animating = false;
    driver.round(t0 + 200ms);
    EXPECT_EQ(driver.wake_at(t0 + 200ms), std::nullopt) << "a finished animation lets the loop sleep";
}

TEST_F(Driver, TheLoopSleepsUntilTheEarliestDeadlineOfTheTree) {
    tree.left.deadline = deadline_at(t0 + 900ms);
    tree.right.deadline = deadline_at(t0 + 300ms);
    driver.round(t0 + 1ms);
    const std::optional<Clock::time_point> at = driver.wake_at(t0 + 1ms);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::nanoseconds>(*at - t0), 300ms);
    EXPECT_TRUE(target.shown.empty()) << "a deadline alone repaints nothing";
}

TEST_F(Driver, SomethingOwedMeansNoSleepAtAll) {
    tree.left.deadline = deadline_at(t0 + 10s);
    // Damage not yet painted outweighs the deadline ten seconds away: the answer is the very time
    // passed in. No round may run in between, as it would paint the damage and leave nothing owed.
    driver.plan().add_damage(Rect{0, 0, 5, 5});
    EXPECT_EQ(driver.wake_at(t0 + 1ms), t0 + 1ms);
}

// A real screen painted by Cairo: a press on its button repaints only around the button, and
// the picture then is exactly what a fresh whole frame of the pressed screen shows.
class PressedButtonFrame {
public:
    explicit PressedButtonFrame(double pixels_per_unit) : root(screen()), driver(*root, target, measurer, theme) {
        target.size = Size{320, 160};
        target.pixels_per_unit = pixels_per_unit;
    }

    static widget::BoxedWidget screen() {
        widget::text::Text heading("Print a document");
        heading.set_size(22.0f);
        widget::button::Button print("print", "Print", 0);
        print.primary = true;
        widget::text::Text body("Choose a printer and the number of copies, then press Print.");
        widget::column::Column column;
        column.spacing = 8.0;
        return std::make_unique<widget::column::Column>(
            std::move(column).push(std::move(heading)).push(std::move(print)).push(std::move(body)));
    }

    // Needs a finished round first, because the button's rectangle comes from layout. The event
    // goes straight to the root rather than through the driver, so the damage it collects is
    // handed to the plan here. A failed ASSERT ends this method only, not the calling test.
    void press_button() {
        const Rect button = root->children()[1]->get_rect();
        event::EventContext context;
        root->handle_event(event::PointerDown{(button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2}, context);
        ASSERT_TRUE(context.handled);
        ASSERT_FALSE(context.redraw) << "the button knows that only it changed";
        for (const Rect& area : context.damage) driver.plan().add_damage(area);
    }

    // Copies the rows without the padding that the stride may add, so pixel i lies at column i %
    // width and row i / width, which the comparison below depends on.
    std::vector<std::uint32_t> pixels() const {
        cairo_surface_t* s = target.frame.surface();
        std::vector<std::uint32_t> out;
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < target.frame.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * stride);
            out.insert(out.end(), row, row + target.frame.width());
        }
        return out;
    }

    widget::BoxedWidget root;
    ImageTarget target;
    paint::PangoMeasurer measurer;
    theme::Theme theme = theme::Theme::light();
    FrameDriver driver;
};

// At the drawing scales of ordinary, high and fractional density screens.
class PartialRepaint : public ::testing::TestWithParam<double> {};

// Paints the press twice: as damage over an old frame, and as a whole frame of a second screen in
// the same state. Equal pixels mean that no part of the change fell outside the damaged area and
// that clipped painting gives the same result as full painting.
TEST_P(PartialRepaint, APressedButtonRepaintsOnlyItsAreaAndLeavesNoStalePixels) {
    const double scale = GetParam();
    PressedButtonFrame partial(scale);
    partial.driver.round(Clock::now());
    const std::vector<std::uint32_t> before = partial.pixels();
    partial.press_button();
    partial.driver.round(Clock::now());
    ASSERT_EQ(partial.target.shown.size(), 2u);
    ASSERT_FALSE(partial.target.shown[1].whole);
    const std::vector<std::uint32_t> after = partial.pixels();

    PressedButtonFrame fresh(scale);
    fresh.driver.round(Clock::now());
    fresh.press_button();
    fresh.driver.plan().request_repaint();
    fresh.driver.round(Clock::now());
    ASSERT_TRUE(fresh.target.shown.back().whole);

    ASSERT_EQ(after.size(), fresh.pixels().size());
    EXPECT_TRUE(after == fresh.pixels()) << "the repainted area differs from a whole frame of the same state";
    EXPECT_NE(after, before) << "the press shows";
    // Only pixels near the button changed.
    const Rect button = partial.root->children()[1]->get_rect();
    const int width = partial.target.frame.width();
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Back from pixels to units: at scale 1.5 the frame is 480 wide, so i = 4830 is column 30,
        // row 10, which is x = 20, y = 6.67.
        const double x = static_cast<double>(i % width) / scale;
        const double y = static_cast<double>(i / width) / scale;
        const bool near = x >= button.x0 - 8 && x < button.x1 + 8 && y >= button.y0 - 8 && y < button.y1 + 8;
        if (!near && after[i] != before[i]) {
            ADD_FAILURE() << "pixel " << x << "," << y << " changed far from the button";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PartialRepaint, ::testing::Values(1.0, 2.0, 1.5),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("Ordinary") : info.param == 2.0 ? "Double" : "OneAndAHalf";
                         });

TEST(FramePlanDamage, ARectangleThatIsNotANumberRepaintsEverything) {
    FramePlan plan;
    (void)plan.take_repaint();
    // The take above emptied what a new plan owes, so the repaint found next comes from this
    // rectangle. Comparisons with NaN are false, so no usable area can be worked out from it.
    plan.add_damage(Rect{0, 0, std::nan(""), 5});
    const std::optional<Repaint> owed = plan.take_repaint();
    ASSERT_TRUE(owed.has_value());
    EXPECT_TRUE(owed->whole);
}

// Equality must hold to the clock's full resolution, and the order for times one nanosecond apart;
// rounding in the conversion would break one or the other.
TEST(DeadlineClock, ATimePointSurvivesTheTripThroughADeadline) {
    const Clock::time_point now = Clock::now();
    EXPECT_EQ(time_of(deadline_at(now)), now);
    EXPECT_TRUE(deadline_at(now).is_earlier_than(deadline_at(now + 1ns)));
}

}  // namespace
}  // namespace vask_ui::launch
