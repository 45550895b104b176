#include "vask_ui/widget/banner.hpp"

#include <algorithm>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/widget/focus_ring.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::banner {

namespace {

paint::TextStyle title_style(const theme::Theme& theme) {
    paint::TextStyle style;
    style.size = 15.0;
    style.weight = paint::FontWeight::Bold;
    style.color = theme.text;
    return style;
}

paint::TextStyle message_style(const theme::Theme& theme) {
    paint::TextStyle style;
    style.size = 14.0;
    style.color = theme.text_secondary;
    return style;
}

paint::Color kind_color(const theme::Theme& theme, std::uint8_t kind) {
    switch (kind) {
        case kSuccess: return theme.success;
        case kWarning: return theme.warning;
        case kError: return theme.error;
        default: return theme.accent;
    }
}

}  // namespace

Banner::Banner(std::uint8_t kind, std::string_view title) : title_(title), theme_(theme::Theme::dark()), kind_(kind) {}

Banner Banner::with_message(std::string_view message) && {
    message_ = std::string(message);
    return std::move(*this);
}

Size Banner::measure(const LayoutContext& context) const {
    if (dismissed_) return Size{};
    const double reserved = 2.0 * kPadding + (dismissible_ ? kDismissSize + 8.0 : 0.0);
    const double text_width = std::max(0.0, context.available.width - reserved);
    Size title = layout::text_size(context, title_, title_style(theme_), text_width);
    Size body{};
    if (message_) body = layout::text_size(context, *message_, message_style(theme_), text_width);
    const double width = std::max(title.width, body.width) + reserved;
    const double height = 2.0 * kPadding + title.height + (message_ ? 4.0 + body.height : 0.0);
    return Size{layout::is_finite(context.available.width) ? context.available.width : width,
                std::max(height, dismissible_ ? kDismissSize + 2.0 * kPadding : 0.0)};
}

LayoutRecord Banner::build_layout() const { return layout::measured_by(*this); }

void Banner::apply_layout(const Rect& rect, const LayoutContext&) {
    rect_ = rect;
    if (dismissible_) {
        const double x1 = rect.x1 - kPadding / 2.0;
        const double y0 = rect.y0 + kPadding / 2.0;
        dismiss_rect_ = Rect{x1 - kDismissSize, y0, x1, y0 + kDismissSize};
    } else {
        dismiss_rect_ = Rect{};
    }
}

void Banner::draw(paint::Painter& painter, const theme::Theme&, double, double opacity, const DrawContext&) const {
    if (dismissed_ || rect_.width() <= 0.0 || rect_.height() <= 0.0) return;
    const paint::Color accent = kind_color(theme_, kind_);
    painter.fill_rect(rect_, theme_.surface.with_alpha(theme_.surface.a * opacity), theme_.corner_radius);
    painter.fill_rect(Rect{rect_.x0, rect_.y0, rect_.x0 + 4.0, rect_.y1}, accent.with_alpha(accent.a * opacity), 2.0);
    const double right = rect_.x1 - kPadding - (dismissible_ ? kDismissSize + 8.0 : 0.0);
    paint::TextStyle title = title_style(theme_);
    title.color = title.color.with_alpha(title.color.a * opacity);
    Rect title_rect{rect_.x0 + kPadding, rect_.y0 + kPadding, right, rect_.y1 - kPadding};
    painter.text(title_rect, title_, title, true);
    if (message_) {
        const double title_height = painter.measure_text(title_, title, title_rect.width()).height;
        paint::TextStyle body = message_style(theme_);
        body.color = body.color.with_alpha(body.color.a * opacity);
        painter.text(Rect{title_rect.x0, title_rect.y0 + title_height + 4.0, right, rect_.y1 - kPadding}, *message_, body,
                     true);
    }
    if (dismissible_) {
        const paint::Color cross = theme_.text_secondary.with_alpha(theme_.text_secondary.a * opacity);
        const Rect r = layout::inset(dismiss_rect_, 7.0);
        painter.line(Point{r.x0, r.y0}, Point{r.x1, r.y1}, cross, 1.5);
        painter.line(Point{r.x0, r.y1}, Point{r.x1, r.y0}, cross, 1.5);
        if (focused_) focus_ring::draw(painter, theme_, dismiss_rect_, theme_.corner_radius, theme_.surface, opacity);
    }
}

void Banner::handle_event(const event::Event& event, event::EventContext& context) {
    // Pointer positions arrive in device pixels; the banner keeps them in layout units.
    const double scale = context.scale > 0.0 ? context.scale : 1.0;
    if (const auto* move = std::get_if<event::PointerMove>(&event)) {
        last_pointer_ = Point{move->x / scale, move->y / scale};
        return;
    }
    if (const auto* key = std::get_if<event::KeyDown>(&event)) {
        if (focused_ && !dismissed_ && (key->key == event::Key::Enter || key->key == event::Key::Space)) dismiss(context);
        return;
    }
    if (const auto* down = std::get_if<event::PointerDown>(&event)) {
        if (down->button != event::PointerButton::Left) return;
        // The press is judged at the last recorded pointer position, not at the press's own.
        if (dismissible_ && !dismissed_ && dismiss_rect_.contains(last_pointer_.x, last_pointer_.y)) dismiss(context);
    }
}

void Banner::dismiss(event::EventContext& context) {
    dismissed_ = true;
    collapsed_ = true;
    focused_ = false;
    context.request_layout();
    context.consume();
}

std::uint8_t Banner::cursor_icon_at(double x, double y) const {
    return dismissible_ && dismiss_rect_.contains(x, y) ? 3 : kAbsentByte;
}

AccessibilityDescription Banner::accessibility() const {
    std::string label = title_;
    if (message_) label += ". " + *message_;
    return AccessibilityDescription{3, Role::Alert, label, dismissible_ ? std::vector<std::string>{"dismiss"} : std::vector<std::string>{}};
}

}  // namespace vask_ui::widget::banner
