#include "vask_ui/widget/card.hpp"

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/layout.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/text.hpp"

namespace vask_ui::widget::card {

Card::Card(BoxedWidget content) : content_(std::move(content)) {}

std::string Card::type_name() const { return "vask_ui::widget::card::Card"; }

Size Card::measure(const LayoutContext& context) const {
    Size inner{};
    if (content_) {
        inner = layout::preferred_size(*content_, layout::offer(context, context.available.width - 2.0 * kPadding,
                                                                context.available.height - 2.0 * kPadding));
    }
    return Size{inner.width + 2.0 * kPadding, inner.height + 2.0 * kPadding};
}

LayoutRecord Card::build_layout() const { return layout::measured_by(*this); }

void Card::apply_layout(const Rect& rect, const LayoutContext& context) {
    rect_ = rect;
    if (content_) content_->apply_layout(layout::inset(rect, kPadding), context);
}

void Card::draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                const DrawContext& context) const {
    painter.fill_rect(rect_, theme.surface.with_alpha(theme.surface.a * opacity), theme.corner_radius);
    painter.stroke_rect(rect_, theme.border.with_alpha(theme.border.a * opacity), 1.0, theme.corner_radius);
    if (content_) content_->draw_with_presence(painter, theme, scale, opacity, context);
}

Card surface(std::string title, BoxedWidget action, BoxedWidget body) {
    text::Text heading(std::move(title));
    heading.set_size(17.0f);
    heading.set_weight(2);
    container::Container title_box;
    title_box.expand = 1;
    title_box.min_width = 0.0f;
    row::Row header;
    header = std::move(header).push(std::move(title_box).with_child(std::move(heading)));
    if (action) header = std::move(header).push(std::move(action));
    container::Container space;
    space.height = 12.0f;
    column::Column content;
    content.stretch = 1;
    content = std::move(content).push(std::move(header)).push(std::move(space));
    if (body) content = std::move(content).push(std::move(body));
    return Card(std::move(content));
}

}  // namespace vask_ui::widget::card
