/*
 * Wraps at most one child in padding, with optional size limits, centring and clipping.
 * `build_layout` reports the child's size plus the padding, and `apply_layout` stores the
 * rectangle and places the child inside it. `draw` clips to that stored rectangle, so layout has
 * to come before a clipped draw.
 */
#include "vask_ui/widget/container.hpp"

#include <algorithm>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/widget/child_list.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::container {

Container Container::with_child(BoxedWidget child) && {
    child_ = std::move(child);
    structure_dirty_ = true;
    return std::move(*this);
}

std::string Container::type_name() const { return "vask_ui::widget::container::Container"; }

LayoutRecord Container::build_layout() const {
    LayoutRecord record;
    if (width) record.width = *width;
    if (max_width) record.max_width = *max_width;
    if (min_width) record.min_width = *min_width;
    if (height) record.height = *height;
    record.expand = expand != 0;
    record.content = [this](const LayoutContext& context) {
        const double pad = padding.value_or(0.0f);
        Size size{2.0 * pad, 2.0 * pad};
        if (child_) {
            const Size inner = layout::preferred_size(
                *child_, layout::offer(context, context.available.width - 2.0 * pad, context.available.height - 2.0 * pad));
            size.width += inner.width;
            size.height += inner.height;
        }
        // Without `fit_content` the container takes the whole width offered, if that is finite;
        // the height still follows the content.
        if (!fit_content && layout::is_finite(context.available.width)) size.width = context.available.width;
        return size;
    };
    return record;
}

void Container::apply_layout(const Rect& rect, const LayoutContext& context) {
    rect_ = rect;
    if (!child_) return;
    const Rect inner = layout::inset(rect, padding.value_or(0.0f));
    Rect placed = inner;
    if (center) {
        const Size natural = layout::preferred_size(*child_, layout::offer(context, inner.width(), inner.height()));
        // A child wider than the space is cut to it, so the offset cannot go negative. A child 100
        // wide in 300 starts 100 in from the left.
        const double child_width = std::min(natural.width, inner.width());
        placed.x0 = inner.x0 + (inner.width() - child_width) / 2.0;
        placed.x1 = placed.x0 + child_width;
    }
    // Without `fill` or a set height, the child gets its natural height, at most the inner one;
    // otherwise it gets the full inner height. This is measured after centring because the height
    // can depend on the width just chosen.
    if (!fill && !height) {
        const Size natural = layout::preferred_size(*child_, layout::offer(context, placed.width(), inner.height()));
        placed.y1 = placed.y0 + std::min(std::max(natural.height, 0.0), inner.height());
    }
    child_->apply_layout(placed, context);
}

void Container::draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                     const DrawContext& context) const {
    if (!child_) return;
    // A box of set height clips what would spill out of it.
    const bool clipping = clip != 0 || height.has_value();
    if (!clipping) {
        child_->draw_with_presence(painter, theme, scale, opacity, context);
        return;
    }
    child_list::draw_clipped(*child_, rect_, painter, theme, scale, opacity, context);
}

}  // namespace vask_ui::widget::container
