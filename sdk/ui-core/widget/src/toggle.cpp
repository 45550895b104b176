/*
 * Draws and operates an on/off switch whose new value has to be accepted by its state cell first.
 * A pointer press only arms the switch, and a release inside its bounds completes the click. That
 * release, Space or Enter, and semantic actions all end in flip, and a redraw is requested only
 * when flip succeeds.
 */
#include "vask_ui/widget/toggle.hpp"

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/focus_ring.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::toggle {

bool Toggle::flip() {
    if (!is_enabled()) return false;
    // The cell may refuse (the window is closing); the switch then keeps showing the old value.
    if (!state_.publish(!value_)) return false;
    value_ = !value_;
    return true;
}

void Toggle::set_interaction_environment(const InteractionEnvironment& environment) {
    environment_ = environment;
    // A window that loses the focus ends any press in progress.
    if (!environment.window_focused) pressed_ = false;
}

LayoutRecord Toggle::build_layout() const {
    LayoutRecord record;
    record.width = kWidth;
    record.height = kHeight;
    return record;
}

void Toggle::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity, const DrawContext&) const {
    // A disabled switch is dimmed to 45 percent of the given opacity: 0.8 becomes 0.36.
    const double alpha = opacity * (is_enabled() ? 1.0 : 0.45);
    // Centres the track vertically: in a rectangle 10 taller than kHeight it begins 5 below the
    // top.
    const double y = rect_.y0 + (rect_.height() - kHeight) / 2.0;
    const Rect track{rect_.x0, y, rect_.x0 + kWidth, y + kHeight};
    const paint::Color fill = value_ ? theme.accent : theme.border;
    if (focused_) focus_ring::draw(painter, theme, track, kHeight / 2.0, fill, alpha);
    painter.fill_rect(track, fill.with_alpha(fill.a * alpha), kHeight / 2.0);
    // The radius is 3 short of half the height, which leaves a rim of 3 around the knob at either
    // end of the track.
    const double knob = kHeight / 2.0 - 3.0;
    const double cx = value_ ? track.x1 - kHeight / 2.0 : track.x0 + kHeight / 2.0;
    painter.fill_circle(Point{cx, track.y0 + kHeight / 2.0}, knob, paint::Color{1.0, 1.0, 1.0, alpha});
}

void Toggle::handle_event(const event::Event& event, event::EventContext& context) {
    if (const auto* down = std::get_if<event::PointerDown>(&event)) {
        if (down->button != event::PointerButton::Left || !rect_.contains(down->x, down->y)) return;
        // A disabled switch still consumes the press, but is not armed by it.
        context.consume();
        if (is_enabled()) pressed_ = true;
        return;
    }
    if (const auto* up = std::get_if<event::PointerUp>(&event)) {
        if (!pressed_) return;
        // Cleared before the bounds test, so dragging off the switch and letting go cancels the
        // click.
        pressed_ = false;
        context.consume();
        if (rect_.contains(up->x, up->y) && flip()) context.request_redraw();
        return;
    }
    if (const auto* key = std::get_if<event::KeyDown>(&event)) {
        if (!focused_ || (key->key != event::Key::Space && key->key != event::Key::Enter)) return;
        context.consume();
        if (flip()) context.request_redraw();
    }
}

AccessibilityDescription Toggle::accessibility() const {
    return AccessibilityDescription{3, Role::Toggle, value_ ? "On" : "Off", {"toggle"}};
}

// The action itself is not examined: whichever one arrives flips the switch.
bool Toggle::perform_action(const SemanticAction&, ActionContext& context) {
    if (!flip()) return false;
    context.redraw = true;
    return true;
}

}  // namespace vask_ui::widget::toggle
