/*
 * Measures, paints and dismisses a note at the bottom of the window. Drawing and the press test
 * both take the box from area, so a click is judged against the same rectangle that was painted,
 * provided the measurer and window size agree. Once the words are dropped, all three do nothing.
 */
#include "problem_note.hpp"

#include <algorithm>

namespace vask_ui::launch {
namespace {

constexpr double kMargin = 16.0;
constexpr double kPadding = 14.0;
// Limits the whole box, padding included.
constexpr double kMaxWidth = 640.0;
constexpr const char* kDismiss = "Click this note to close it.";

paint::TextStyle body_style(const theme::Theme& theme) { return paint::TextStyle{14.0, paint::FontWeight::Regular, theme.text, paint::TextAlign::Start}; }
paint::TextStyle hint_style(const theme::Theme& theme) { return paint::TextStyle{12.0, paint::FontWeight::Regular, theme.text_secondary, paint::TextAlign::Start}; }

// A window 800 wide gives 640 - 28 = 612 and one 400 wide gives 368 - 28 = 340. The floor of 40
// keeps the wrapping width positive in very narrow windows.
double text_width(Size window) { return std::max(40.0, std::min(kMaxWidth, window.width - 2.0 * kMargin) - 2.0 * kPadding); }

}  // namespace

std::optional<Rect> ProblemNote::area(const paint::TextMeasurer& measurer, Size window) const {
    if (!words_) return std::nullopt;
    const theme::Theme theme = theme::Theme::light();  // sizes only; colours do not change them
    const double width = text_width(window);
    // The 6.0 is the gap between the words and the hint; draw uses the same number, and the two
    // must change together.
    const double height = measurer.measure_text(*words_, body_style(theme), width).height +
                          measurer.measure_text(kDismiss, hint_style(theme), width).height + 6.0 + 2.0 * kPadding;
    const double box_width = width + 2.0 * kPadding;
    // At 800 wide the box of 640 starts at 80. A box wider than the window starts at 0 and runs
    // over the right edge.
    const double x0 = std::max(0.0, (window.width - box_width) / 2.0);
    const double y1 = window.height - kMargin;
    return Rect{x0, std::max(0.0, y1 - height), x0 + box_width, y1};
}

void ProblemNote::draw(paint::Painter& painter, const theme::Theme& theme, Size window) const {
    const std::optional<Rect> box = area(painter, window);
    if (!box) return;
    painter.fill_rect(*box, theme.surface, theme.corner_radius);
    painter.stroke_rect(*box, theme.warning, 2.0, theme.corner_radius);
    const double width = text_width(window);
    // Measured at the same width and style as in area, so the hint starts right below the wrapped
    // words.
    const double body = painter.measure_text(*words_, body_style(theme), width).height;
    const Rect text{box->x0 + kPadding, box->y0 + kPadding, box->x1 - kPadding, box->y0 + kPadding + body};
    painter.text(text, *words_, body_style(theme), true);
    painter.text(Rect{text.x0, text.y1 + 6.0, text.x1, box->y1 - kPadding}, kDismiss, hint_style(theme), true);
}

bool ProblemNote::press(const paint::TextMeasurer& measurer, Size window, Point at) {
    const std::optional<Rect> box = area(measurer, window);
    if (!box || !box->contains(at.x, at.y)) return false;
    words_.reset();
    return true;
}

}  // namespace vask_ui::launch
