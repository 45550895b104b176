/*
 * Shows a piece of text whose size, weight and secondary colour can be changed after construction.
 * Measuring and drawing take the same size and weight, so that the room asked for matches what is
 * painted into the rectangle stored by apply_layout. Each setter raises both the redraw and the
 * layout flag, and mark_drawn lowers them together.
 */
#include "vask_ui/widget/text.hpp"

#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::text {

Text::Text(std::string content) : content_(std::move(content)) {}

void Text::set_size(float size) {
    size_ = size;
    redraw_changed_ = layout_changed_ = true;
}
void Text::set_secondary(bool secondary) {
    secondary_ = secondary;
    redraw_changed_ = layout_changed_ = true;
}
void Text::set_weight(std::uint8_t weight) {
    weight_ = weight;
    redraw_changed_ = layout_changed_ = true;
}

paint::TextStyle Text::style(const theme::Theme& theme) const {
    paint::TextStyle style;
    style.size = size_;
    // Weight 0 is regular, 1 is medium and 2 or more is bold, so 5 also draws bold. measure
    // repeats this mapping and has to change with it.
    style.weight = weight_ >= 2 ? paint::FontWeight::Bold : weight_ == 1 ? paint::FontWeight::Medium : paint::FontWeight::Regular;
    style.color = secondary_ ? theme.text_secondary : theme.text;
    return style;
}

std::string Text::type_name() const { return "vask_ui::widget::text::Text"; }

Size Text::measure(const LayoutContext& context) const {
    paint::TextStyle measured;
    measured.size = size_;
    // The same weight as drawn: a medium line measured as regular would wrap when drawn.
    measured.weight = weight_ >= 2 ? paint::FontWeight::Bold : weight_ == 1 ? paint::FontWeight::Medium : paint::FontWeight::Regular;
    return layout::text_size(context, content_, measured, context.available.width);
}

LayoutRecord Text::build_layout() const { return layout::measured_by(*this); }

void Text::apply_layout(const Rect& rect, const LayoutContext&) { rect_ = rect; }

void Text::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity, const DrawContext&) const {
    paint::TextStyle drawn = style(theme);
    // Opacity scales the alpha the theme colour already has: 0.5 at opacity 0.5 is drawn with
    // 0.25.
    drawn.color = drawn.color.with_alpha(drawn.color.a * opacity);
    painter.text(rect_, content_, drawn, true);
}

AccessibilityDescription Text::accessibility() const {
    return AccessibilityDescription{3, Role::Text, content_, {}};
}

void Text::mark_drawn() { redraw_changed_ = layout_changed_ = false; }

}  // namespace vask_ui::widget::text
