/*
 * Checks the contrast formula first, then that each listed focusable widget draws a two-band ring
 * when it has the focus. A table of Kind entries says how to build a widget, which rectangle its
 * ring surrounds and which colours touch the ring. The main test lays each widget out, draws it
 * without and with the focus into a recording painter, and looks up the strokes by their exact
 * rectangles. The inner band must stand out from the control and the outer band from the
 * surroundings, in both themes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/banner.hpp"
#include "vask_ui/widget/button.hpp"
#include "vask_ui/widget/dropdown.hpp"
#include "vask_ui/widget/focus_ring.hpp"
#include "vask_ui/widget/image_crop.hpp"
#include "vask_ui/widget/layout.hpp"
#include "vask_ui/widget/number_input.hpp"
#include "vask_ui/widget/scrollable.hpp"
#include "vask_ui/widget/testing/recording_painter.hpp"
#include "vask_ui/widget/text.hpp"
#include "vask_ui/widget/toggle.hpp"
#include "vask_ui/widget/toggle_group.hpp"

namespace vask_ui::widget {
namespace {

using paint::Color;
using paint::contrast_ratio;

// The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so white on black gives
// 1.05 / 0.05 = 21 and equal colours give 1.
TEST(ContrastRatio, FollowsTheGuidelinesFormula) {
    const Color black = Color::rgb(0, 0, 0);
    const Color white = Color::rgb(255, 255, 255);
    EXPECT_DOUBLE_EQ(contrast_ratio(black, white), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(white, black), 21.0) << "the order of the two does not matter";
    EXPECT_DOUBLE_EQ(contrast_ratio(white, white), 1.0);
    // Mid grey #777777 on white is the guidelines' well-known 4.48:1.
    EXPECT_NEAR(contrast_ratio(Color::rgb(0x77, 0x77, 0x77), white), 4.48, 0.01);
    // With red at full and the other channels at zero, the luminance is just the weight of red.
    EXPECT_NEAR(paint::relative_luminance(Color::rgb(0xff, 0x00, 0x00)), 0.2126, 1e-9);
}

// One focusable kind: how it is made and laid out, where its ring goes round, the colour it is
// filled with next to the ring, and what lies around it (the window and cards, unless it sits
// inside a widget of its own colours).
struct Kind {
    const char* name;
    std::function<BoxedWidget()> make;
    // Reads the laid-out widget, so it may be called only after apply_layout.
    std::function<Rect(const Widget&)> control;
    std::function<Color(const theme::Theme&)> fill;
    // The default serves entries that leave this field out. Both colours are tested, since the
    // same control may sit on the bare window or on a card.
    std::function<std::vector<Color>(const theme::Theme&)> around = [](const theme::Theme& t) {
        return std::vector<Color>{t.background, t.surface};
    };
};

// Much larger than a switch's track is meant to need, so that a ring drawn round the whole place
// is told apart from one round the track.
constexpr Rect kPlace{40, 40, 200, 76};

// Four by four pixels of four bytes each, 64 bytes in all. Every byte is 0xff, which gives the
// crop editor the white fill its entry expects.
image::Pixels white_page() { return std::make_shared<const std::vector<std::uint8_t>>(4 * 4 * 4, 0xff); }

// Builds the table afresh on each call. Most entries put the ring round the whole place; the
// switch, crop editor and close button put it round a part, and the scroll view has it kReach
// inside its edge.
std::vector<Kind> kinds() {
    const auto placed = [](const Widget& w) { return w.get_rect(); };
    // A switch draws its track at the start of its place, centred in its height.
    const auto track = [](const Widget& w) {
        // The 76 high place starts at y 40, so the track's top is 40 + (76 - kHeight) / 2. The
        // ring is expected round this strip and not round the 200 wide place.
        const Rect r = w.get_rect();
        const double y = r.y0 + (r.height() - toggle::Toggle::kHeight) / 2.0;
        return Rect{r.x0, y, r.x0 + toggle::Toggle::kWidth, y + toggle::Toggle::kHeight};
    };
    return {
        {"button", [] { return std::make_unique<button::Button>("b", "Save", 0); }, placed,
         [](const theme::Theme& t) { return t.surface_raised; }},
        {"primary button",
         [] {
             auto b = std::make_unique<button::Button>("b", "Save document", 0);
             b->primary = true;
             return b;
         },
         placed, [](const theme::Theme& t) { return t.accent; }},
        {"switch, off", [] { return std::make_unique<toggle::Toggle>(toggle::Toggle::from_state(LocalState<bool>(false))); },
         track, [](const theme::Theme& t) { return t.border; }},
        {"switch, on", [] { return std::make_unique<toggle::Toggle>(toggle::Toggle::from_state(LocalState<bool>(true))); },
         track, [](const theme::Theme& t) { return t.accent; }},
        {"segmented control", [] { return std::make_unique<toggle_group::ToggleGroup>(std::vector<std::string>{"A", "B"}, 0); },
         placed, [](const theme::Theme& t) { return t.surface_raised; }},
        {"drop-down list", [] { return std::make_unique<dropdown::Dropdown>(); }, placed,
         [](const theme::Theme& t) { return t.surface_raised; }},
        {"number field",
         [] { return std::make_unique<number_input::NumberInput>(number_input::NumberInput::from_state(LocalState<double>(1))); },
         placed, [](const theme::Theme& t) { return t.surface_raised; }},
        {"crop editor",
         [] {
             return std::make_unique<image_crop::ImageCropEditor>(white_page(), 4, 4,
                                                                  LocalState<image_crop::CropSelection>({}));
         },
         [](const Widget& w) { return dynamic_cast<const image_crop::ImageCropEditor&>(w).picture_rect(); },
         [](const theme::Theme&) { return Color::rgb(255, 255, 255); }},
        {"notice's close button",
         [] {
             auto notice = std::make_unique<banner::Banner>(banner::Banner::error("Could not print"));
             // The close button is what takes the ring here, so the notice has to be made
             // dismissible before it is laid out.
             notice->set_dismissible(true);
             return notice;
         },
         [](const Widget& w) { return dynamic_cast<const banner::Banner&>(w).dismiss_rect(); },
         [](const theme::Theme&) { return theme::Theme::dark().surface; },
         // A notice keeps the dark colours in both themes; its close button lies inside it.
         [](const theme::Theme&) { return std::vector<Color>{theme::Theme::dark().surface}; }},
        {"scroll view without controls",
         [] { return std::make_unique<scrollable::Scrollable>(scrollable::Scrollable().with_child(text::Text("Log"))); },
         [](const Widget& w) { return layout::inset(w.get_rect(), focus_ring::kReach); },
         [](const theme::Theme& t) { return t.background; }},
    };
}

// Gives the colour of the first stroke on exactly this rectangle, or nothing if there is none.
// Because the match is exact, a ring that is slightly misplaced counts as missing.
std::optional<Color> stroke_around(const testing::RecordingPainter& painter, const Rect& rect) {
    for (const testing::DrawCall& call : painter.calls) {
        if (call.kind == "stroke_rect" && call.rect == rect) return call.color;
    }
    return std::nullopt;
}

TEST(FocusRing, EveryFocusableKindShowsARingThatStandsOutFromItAndFromWhatLiesAroundIt) {
    for (const theme::Theme& theme : {theme::Theme::light(), theme::Theme::dark()}) {
        for (const Kind& kind : kinds()) {
            // Names the kind and theme in a failure message, since one test body runs through all
            // combinations.
            SCOPED_TRACE(std::string(kind.name) + (theme == theme::Theme::dark() ? ", dark" : ", light"));
            BoxedWidget widget = kind.make();
            // Layout comes first: the control's rectangle is worked out from the place the widget
            // was given.
            widget->apply_layout(kPlace, LayoutContext{});
            const Rect control = kind.control(*widget);

            testing::RecordingPainter unfocused;
            widget->draw(unfocused, theme, 1.0, 1.0, {});
            EXPECT_FALSE(stroke_around(unfocused, layout::inset(control, -1.5 * focus_ring::kBand)))
                << "no ring without the focus";

            // The same widget is drawn again with only the focus changed, into a fresh painter so
            // that the earlier calls cannot be mistaken for the ring.
            widget->set_focus(true);
            testing::RecordingPainter painter;
            widget->draw(painter, theme, 1.0, 1.0, {});
            // A negative inset grows the rectangle. The bands' centre lines lie half a band and
            // one and a half bands outside the control, so strokes one band wide meet without a
            // gap: with a band of 2, at distances 1 and 3.
            const std::optional<Color> inner = stroke_around(painter, layout::inset(control, -focus_ring::kBand / 2.0));
            const std::optional<Color> outer = stroke_around(painter, layout::inset(control, -1.5 * focus_ring::kBand));
            // Must be an ASSERT, because both optionals are dereferenced below.
            ASSERT_TRUE(inner && outer) << "a ring of two bands round the control";
            const Color fill = kind.fill(theme);
            // Each band is held only to the colour it touches. One colour would have to contrast
            // with both sides at once, which two bands avoid.
            EXPECT_GE(contrast_ratio(*inner, fill), focus_ring::kMinimumContrast) << "against the control";
            for (const Color& surroundings : kind.around(theme)) {
                EXPECT_GE(contrast_ratio(*outer, surroundings), focus_ring::kMinimumContrast) << "against what is around";
            }
        }
    }
}

}  // namespace
}  // namespace vask_ui::widget
