#include "vask_ui/widget/button.hpp"

#include <algorithm>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/focus_ring.hpp"
#include "vask_ui/widget/icon.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::button {

namespace {

paint::TextStyle label_style(const theme::Theme* theme, bool primary) {
    paint::TextStyle style;
    style.size = 14.0;
    style.weight = paint::FontWeight::Medium;
    style.align = paint::TextAlign::Center;
    if (theme != nullptr) style.color = primary ? theme->accent_text : theme->text;
    return style;
}

}  // namespace

Button::Button(std::string id, std::string label, std::uint8_t icon)
    : icon(icon), id_(std::move(id)), label_(std::move(label)), text_(label_) {}

Button Button::on_action(vask_actions::resource::ActionBinding binding) && {
    binding_ = std::move(binding);
    return std::move(*this);
}

bool Button::press() {
    if (!is_enabled()) return false;
    if (on_press_) on_press_();
    if (binding_) {
        invocations_.push_back(ControlInvocation{id_, binding_->resource_id, binding_->action_name,
                                                 binding_->action.encode_args({}).payload_text()});
    }
    return true;
}

void Button::set_interaction_environment(const InteractionEnvironment& environment) {
    environment_ = environment;
    if (!environment.window_focused && (pressed_ || hovered_)) {
        pressed_ = hovered_ = false;
        redraw_changed_ = true;
    }
}

Size Button::measure(const LayoutContext& context) const {
    const Size text = layout::text_size(context, label_, label_style(nullptr, primary), std::nullopt);
    double width = text.width + 2.0 * kPaddingX + (icon != 0 ? kIconSize + 8.0 : 0.0);
    double height = std::max(text.height, icon != 0 ? kIconSize : 0.0) + 20.0;
    return Size{std::max(width, min_width), std::max(height, min_height)};
}

LayoutRecord Button::build_layout() const {
    LayoutRecord record = layout::measured_by(*this);
    record.min_height = min_height;
    return record;
}

void Button::apply_layout(const Rect& rect, const LayoutContext&) { rect_ = rect; }

void Button::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity, const DrawContext&) const {
    const double alpha = opacity * (is_enabled() ? 1.0 : 0.45);
    paint::Color fill = primary ? theme.accent : theme.surface_raised;
    if (pressed_) fill = fill.with_alpha(fill.a * 0.8);
    painter.fill_rect(rect_, fill.with_alpha(fill.a * alpha), theme.corner_radius);
    if (!primary) painter.stroke_rect(rect_, theme.border.with_alpha(theme.border.a * alpha), 1.0, theme.corner_radius);
    if (focused_) focus_ring::draw(painter, theme, rect_, theme.corner_radius, primary ? theme.accent : theme.surface_raised, alpha);
    paint::TextStyle style = label_style(&theme, primary);
    style.color = style.color.with_alpha(style.color.a * alpha);
    const Size text = painter.measure_text(label_, style, std::nullopt);
    const double content_width = text.width + (icon != 0 ? kIconSize + 8.0 : 0.0);
    double x = rect_.x0 + std::max(0.0, (rect_.width() - content_width) / 2.0);
    if (icon != 0) {
        const double y = rect_.y0 + (rect_.height() - kIconSize) / 2.0;
        painter.icon(Rect{x, y, x + kIconSize, y + kIconSize}, icon::icon_name(icon), style.color);
        x += kIconSize + 8.0;
    }
    const double y = rect_.y0 + (rect_.height() - text.height) / 2.0;
    style.align = paint::TextAlign::Start;
    painter.text(Rect{x, y, std::min(rect_.x1, x + text.width + 1.0), y + text.height}, label_, style, false);
}

void Button::handle_event(const event::Event& event, event::EventContext& context) {
    if (const auto* move = std::get_if<event::PointerMove>(&event)) {
        const bool inside = rect_.contains(move->x, move->y);
        if (inside != hovered_) {
            hovered_ = inside;
            redraw_changed_ = true;
            context.request_redraw(rect_);
        }
        return;
    }
    if (const auto* down = std::get_if<event::PointerDown>(&event)) {
        if (down->button != event::PointerButton::Left || !rect_.contains(down->x, down->y)) return;
        context.consume();
        if (!is_enabled()) return;
        pressed_ = true;
        redraw_changed_ = true;
        context.capture_pointer = true;
        context.request_redraw(rect_);
        return;
    }
    if (const auto* up = std::get_if<event::PointerUp>(&event)) {
        if (!pressed_) return;
        pressed_ = false;
        redraw_changed_ = true;
        context.request_redraw(rect_);
        context.consume();
        if (rect_.contains(up->x, up->y)) press();
        return;
    }
    if (const auto* key = std::get_if<event::KeyDown>(&event)) {
        if (!focused_ || (key->key != event::Key::Enter && key->key != event::Key::Space)) return;
        context.consume();
        if (press()) context.request_redraw();
    }
}

void Button::set_focus(bool focused) {
    if (focused_ != focused) redraw_changed_ = true;
    focused_ = focused;
}

AccessibilityDescription Button::accessibility() const {
    return AccessibilityDescription{3, Role::Button, label_, {"press"}};
}

bool Button::perform_action(const SemanticAction&, ActionContext& context) {
    if (!press()) return false;
    context.redraw = true;
    return true;
}

std::optional<ControlInvocation> Button::take_control_invocation() {
    if (invocations_.empty()) return std::nullopt;
    ControlInvocation next = std::move(invocations_.front());
    invocations_.pop_front();
    return next;
}

void Button::refresh_control_action_availability(const Record& availability) {
    if (take_availability(availability)) redraw_changed_ = true;
}

std::unordered_set<std::string> Button::resource_operation_handlers() const {
    if (!binding_ || !binding_->action.operation_type) return {};
    return {*binding_->action.operation_type};
}

std::vector<vask_actions::resource::Resource> Button::resources() const {
    if (!bound_resource_) return {};
    return {*bound_resource_};
}

Outcome Button::invoke_resource_operation_v2(std::uint8_t kind, std::string_view operation, std::string_view payload,
                                             const Record&) {
    // Only the invoke action of this very button: its operation type and its own payload.
    if (kind == 0 || !binding_ || !binding_->action.operation_type || operation != *binding_->action.operation_type) {
        return Outcome::not_handled();
    }
    if (payload != binding_->action.encode_args({}).payload_text()) return Outcome::not_handled();
    if (!is_enabled()) return Outcome::failed("This control is not available right now.");
    if (on_press_) on_press_();
    return Outcome::handled();
}

}  // namespace vask_ui::widget::button
