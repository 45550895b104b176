/*
 * Draws a rounded track with either a fill for a known fraction or a piece that slides across
 * while the amount is unknown. animated_ chooses between the two in fill_rect and also decides
 * whether a percentage is read out. draw takes the phase of the slide from the steady clock, so no
 * animation position is stored.
 */
#include "vask_ui/widget/progress_bar.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::progress_bar {

// NaN is tested first because std::clamp would pass it on.
ProgressBar::ProgressBar(double fraction) : fraction_(std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0)) {}

ProgressBar ProgressBar::indeterminate() {
    ProgressBar bar(0.0);
    bar.animated_ = true;
    return bar;
}

ProgressBar ProgressBar::with_label(std::string label) && {
    label_ = std::move(label);
    redraw_ = true;
    return std::move(*this);
}

LayoutRecord ProgressBar::build_layout() const { return layout::full_width(kHeight, 0.0); }

void ProgressBar::apply_layout(const Rect& rect, const LayoutContext&) {
    if (!(rect == rect_)) redraw_ = true;
    rect_ = rect;
}

Rect ProgressBar::track_rect() const {
    const double middle = (rect_.y0 + rect_.y1) / 2.0;
    // The bar keeps its height in the middle of a taller rectangle and shrinks to fit a lower one.
    const double half = std::min(kHeight, rect_.height()) / 2.0;
    return Rect{rect_.x0, middle - half, rect_.x1, middle + half};
}

Rect ProgressBar::fill_rect(double phase) const {
    Rect track = track_rect();
    if (!animated_) {
        track.x1 = track.x0 + track.width() * fraction_;
        return track;
    }
    // A piece a third of the track long that slides from left to right.
    const double piece = track.width() / 3.0;
    // The piece starts and ends wholly outside the track. With a track of 0 to 90 it is 30 long:
    // phase 0 starts at -30, 0.5 at 30 and 1 at 90. The line below cuts off what lies outside.
    const double start = track.x0 - piece + (track.width() + piece) * std::clamp(phase, 0.0, 1.0);
    return Rect{std::max(track.x0, start), track.y0, std::min(track.x1, start + piece), track.y1};
}

void ProgressBar::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity,
                       const DrawContext&) const {
    const Rect track = track_rect();
    if (track.width() <= 0.0) return;
    painter.fill_rect(track, theme.border.with_alpha(theme.border.a * opacity), track.height() / 2.0);
    double phase = 0.4;  // a still picture when motion is off
    if (animated_ && !motion_off_) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // One pass takes 1600 ms, so 400 ms into it the phase is 0.25. Bars share the clock and
        // therefore move in step.
        phase = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1600) / 1600.0;
    }
    const Rect filled = fill_rect(phase);
    if (filled.width() > 0.0) painter.fill_rect(filled, theme.accent.with_alpha(theme.accent.a * opacity), track.height() / 2.0);
}


// An all-zero rectangle is taken as not laid out yet.
bool ProgressBar::is_layout_dirty() const { return layout::is_all_zeros(rect_); }

AccessibilityDescription ProgressBar::accessibility() const {
    std::string text = label_.value_or(std::string{});
    // Rounded to the nearest percent: 0.456 labelled "Upload" reads "Upload, 46%".
    if (!animated_) text += (text.empty() ? "" : ", ") + std::to_string(static_cast<int>(std::lround(fraction_ * 100))) + "%";
    return AccessibilityDescription{3, Role::ProgressBar, text, {}};
}

}  // namespace vask_ui::widget::progress_bar
