/*
 * Lets the user pick one value from a list that opens below the box. A press, a key or a semantic
 * action opens it; `choose` takes the value, closes the list, and passes the value to the shared
 * state and the callback. With a binding, the value is not published to that state. `cursor_rect_`
 * follows the highlighted row while the list is open and is cleared when it closes. The box and
 * the list are painted separately, by `draw` and `draw_overlay`, both from `rect_`.
 */
#include "vask_ui/widget/dropdown.hpp"

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/focus_ring.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::dropdown {

Dropdown::Dropdown(std::vector<DropdownOption> options) : options_(std::move(options)) {}

Dropdown Dropdown::with_placeholder(std::string placeholder) && {
    placeholder_ = std::move(placeholder);
    return std::move(*this);
}

// The value is not checked against the options, and the callback does not run; that is left to
// `choose`.
void Dropdown::set_value(std::string_view value) {
    value_ = std::string(value);
    if (!binding_) publish_local_state();
}

Dropdown Dropdown::on_change(std::function<void(const std::string&)> callback) && {
    // If a binding is already in place the callback is dropped, so the order of the two setup
    // calls matters.
    if (!binding_) on_change_ = std::move(callback);
    return std::move(*this);
}

void Dropdown::publish_local_state() {
    if (state_) state_->publish(value_);
}

void Dropdown::sync() {
    // While the list is open the shared value is left aside; it is taken over at the next sync
    // after closing.
    if (state_ && !open_) value_ = state_->get();
}

LayoutRecord Dropdown::build_layout() const { return layout::full_width(kHeight, 240.0); }

Rect Dropdown::option_rect(std::size_t index) const {
    // Painting, hit testing and `cursor_rect_` all use this formula, so they agree. With the box
    // ending at 100, row 0 starts at 104 and row 2 at 104 plus twice `kHeight`.
    const double top = rect_.y1 + 4.0 + static_cast<double>(index) * kHeight;
    return Rect{rect_.x0, top, rect_.x1, top + kHeight};
}

bool Dropdown::choose(std::size_t index) {
    // The range check also covers an empty list, where Enter arrives with index 0. A refusal
    // leaves the value and the open list as they were.
    if (index >= options_.size() || !is_enabled()) return false;
    value_ = options_[index].value;
    // The list is closed before the callback runs, so the callback meets the dropdown in its final
    // state.
    open_ = false;
    cursor_rect_.reset();
    if (!binding_) publish_local_state();
    if (on_change_) on_change_(value_);
    return true;
}

void Dropdown::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity, const DrawContext&) const {
    const double alpha = opacity * (is_enabled() ? 1.0 : 0.45);
    painter.fill_rect(rect_, theme.surface_raised.with_alpha(theme.surface_raised.a * alpha), theme.corner_radius);
    const paint::Color edge = focused_ || open_ ? theme.accent : theme.border;
    painter.stroke_rect(rect_, edge.with_alpha(edge.a * alpha), 1.0, theme.corner_radius);
    if (focused_) focus_ring::draw(painter, theme, rect_, theme.corner_radius, theme.surface_raised, alpha);
    std::string shown = placeholder_;
    bool chosen = false;
    // The loop runs to the end, so among options of equal value the label of the last one is
    // shown.
    for (const DropdownOption& option : options_) {
        if (option.value == value_) {
            shown = option.label;
            chosen = true;
        }
    }
    if (!chosen && !value_.empty()) shown = value_;  // a value that is not among the options is shown as it is
    paint::TextStyle style;
    style.color = (chosen || !value_.empty() ? theme.text : theme.text_secondary).with_alpha(alpha);
    painter.text(Rect{rect_.x0 + 12.0, rect_.y0 + 10.0, rect_.x1 - 32.0, rect_.y1}, shown, style, false);
    const double cx = rect_.x1 - 18.0;
    const double cy = (rect_.y0 + rect_.y1) / 2.0;
    // Two strokes form an arrowhead pointing down. Its left end lies 23 in from the right edge,
    // clear of the text, which stops at 32.
    painter.line(Point{cx - 5.0, cy - 2.0}, Point{cx, cy + 3.0}, style.color, 1.5);
    painter.line(Point{cx, cy + 3.0}, Point{cx + 5.0, cy - 2.0}, style.color, 1.5);
}

void Dropdown::draw_overlay(paint::Painter& painter, const theme::Theme& theme, double, double opacity,
                            const DrawContext&) const {
    // An empty list must leave here, as `size() - 1` below would wrap around to a huge index.
    if (!open_ || options_.empty()) return;
    const Rect list{rect_.x0, option_rect(0).y0, rect_.x1, option_rect(options_.size() - 1).y1};
    painter.fill_rect(list, theme.surface_raised.with_alpha(opacity), theme.corner_radius);
    painter.stroke_rect(list, theme.border.with_alpha(opacity), 1.0, theme.corner_radius);
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const Rect row = option_rect(i);
        if (i == highlighted_) painter.fill_rect(layout::inset(row, 2.0), theme.accent.with_alpha(0.25 * opacity), 4.0);
        paint::TextStyle style;
        style.color = theme.text.with_alpha(opacity);
        painter.text(Rect{row.x0 + 12.0, row.y0 + 10.0, row.x1 - 12.0, row.y1}, options_[i].label, style, false);
    }
}

void Dropdown::handle_event(const event::Event& event, event::EventContext& context) {
    if (const auto* down = std::get_if<event::PointerDown>(&event)) {
        if (down->button != event::PointerButton::Left) return;
        // An open list is tested first, because its rows lie outside `rect_` and the check for the
        // closed box would miss them.
        if (open_) {
            for (std::size_t i = 0; i < options_.size(); ++i) {
                if (option_rect(i).contains(down->x, down->y)) {
                    choose(i);
                    context.consume();
                    context.request_redraw();
                    return;
                }
            }
            open_ = false;  // a press anywhere else closes the list
            cursor_rect_.reset();
            context.request_redraw();
            // A press on the box itself is used up by closing; one elsewhere stays unconsumed, so
            // that another widget can still act on it.
            if (rect_.contains(down->x, down->y)) context.consume();
            return;
        }
        if (!rect_.contains(down->x, down->y)) return;
        // Consumed before the enabled check, so a press on a disabled dropdown does not pass
        // through to something else.
        context.consume();
        if (!is_enabled()) return;
        open_ = true;
        highlighted_ = 0;
        cursor_rect_ = option_rect(0);
        context.focus_taken = true;
        context.capture_pointer = true;
        context.request_redraw();
        return;
    }
    const auto* key = std::get_if<event::KeyDown>(&event);
    // An open list takes keys even without focus, since `perform_action` opens it without asking
    // for focus.
    if (key == nullptr || !(focused_ || open_) || !is_enabled()) return;
    if (!open_) {
        if (key->key == event::Key::Enter || key->key == event::Key::Space || key->key == event::Key::Down) {
            open_ = true;
            // Opening by key keeps the last highlighted row, whereas a press starts again at the
            // first.
            cursor_rect_ = option_rect(highlighted_);
            context.consume();
            context.request_redraw();
        }
        // The key that opens the list stops here: Down does not also move the highlight, nor does
        // Enter choose at once.
        return;
    }
    switch (key->key) {
        case event::Key::Down:
            // Adding on the left avoids `size() - 1`, which would wrap around on an empty list.
            // The highlight stops at both ends.
            if (highlighted_ + 1 < options_.size()) ++highlighted_;
            break;
        case event::Key::Up:
            if (highlighted_ > 0) --highlighted_;
            break;
        case event::Key::Enter: choose(highlighted_); break;
        case event::Key::Escape: open_ = false; break;
        // Other keys leave before `consume`, so they remain free for other handlers.
        default: return;
    }
    // Covers every case above: Escape and a successful Enter clear the rectangle, while a refused
    // Enter keeps it on its row.
    cursor_rect_ = open_ ? std::optional<Rect>(option_rect(highlighted_)) : std::nullopt;
    context.consume();
    context.request_redraw();
}

void Dropdown::set_focus(bool focused) {
    focused_ = focused;
    if (!focused) {
        open_ = false;
        cursor_rect_.reset();
    }
}

AccessibilityDescription Dropdown::accessibility() const {
    return AccessibilityDescription{3, Role::ComboBox, label_.value_or(std::string{}), {"open"}};
}

bool Dropdown::perform_action(const SemanticAction&, ActionContext& context) {
    if (!is_enabled()) return false;
    // Toggles, so performing the action a second time closes the list.
    open_ = !open_;
    cursor_rect_ = open_ ? std::optional<Rect>(option_rect(highlighted_)) : std::nullopt;
    context.redraw = true;
    return true;
}

}  // namespace vask_ui::widget::dropdown
