/*
 * Stacks children from top to bottom. `placements` measures the children, spreads missing or spare
 * height among those that can take it, and then turns the sizes into rectangles. `build_layout`
 * runs the same steps against an unbounded height to find the natural size, and there neither
 * shrinking nor growing takes place. Its content function holds `this`, so the column must stay
 * alive and in place for as long as the record is used.
 */
#include "vask_ui/widget/column.hpp"

#include <algorithm>

#include "vask_ui/widget/layout.hpp"
#include "vask_ui/widget/share.hpp"

namespace vask_ui::widget::column {

namespace {

// One child as the column places it.
struct Item {
    LayoutRecord record;
    double width = 0.0;
    double height = 0.0;
};

// Takes the shortfall out of the children whose content scrolls, in equal parts, none below its
// minimum height; what a child at its minimum cannot give comes from the others.
void shrink_scrolling(std::vector<Item>& items, double shortfall) {
    std::vector<Item*> scrolling;
    std::vector<layout::Claim> claims;
    for (Item& item : items) {
        // A child with a set height keeps it, even if it is marked as able to shrink.
        if (!item.record.shrink || item.record.height) continue;
        const double floor = std::max(0.0, item.record.min_height.value_or(0.0));
        // `scrolling` points into `items`, which must not be resized here, and its entries match
        // `claims` index by index.
        scrolling.push_back(&item);
        // The claim is the most a child can give: 200 high with a minimum of 50 gives up to 150.
        // One already below its minimum claims 0.
        claims.push_back(layout::Claim{std::max(0.0, item.height - floor)});
    }
    layout::share_equally(claims, shortfall);
    for (std::size_t i = 0; i < scrolling.size(); ++i) scrolling[i]->height -= claims[i].taken;
}

}  // namespace

std::string Column::type_name() const { return "vask_ui::widget::column::Column"; }

std::vector<Rect> Column::placements(const Rect& area, const LayoutContext& context) const {
    // Both settings add up per side: an inset of 8 with a padding of (4, 2) leaves 12 at left and
    // right, 10 above and below.
    const double pad_x = inset.value_or(0.0) + (padding ? padding->first : 0.0);
    const double pad_y = inset.value_or(0.0) + (padding ? padding->second : 0.0);
    const double gap = spacing.value_or(0.0);
    const double inner_width = std::max(0.0, area.width() - 2.0 * pad_x);
    const double inner_height = std::max(0.0, area.height() - 2.0 * pad_y);
    // Bounded or not is the area's: an unbounded extent less the padding is still unbounded.
    const bool bounded_width = layout::is_finite(area.width());
    const bool bounded_height = layout::is_finite(area.height());

    std::vector<Item> items(children_.size());
    double total = 0.0;
    std::size_t flexible = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Item& item = items[i];
        item.record = children_[i]->build_layout();
        const Size natural = layout::preferred_size(*children_[i], layout::offer(context, inner_width, layout::kUnbounded));
        item.width = (stretch && bounded_width) ? inner_width : (bounded_width ? std::min(natural.width, inner_width) : natural.width);
        if (item.record.min_width) item.width = std::max(item.width, *item.record.min_width);
        // The maximum is applied last, so it wins over a larger minimum. A minimum may push the
        // child past the inner width.
        if (item.record.max_width) item.width = std::min(item.width, *item.record.max_width);
        // Offered the same width again, a child would give the same answer: it is not asked twice
        // (nested columns would otherwise measure their leaves twice per level).
        item.height = item.width == inner_width
                          ? natural.height
                          : layout::preferred_size(*children_[i], layout::offer(context, item.width, layout::kUnbounded)).height;
        // The gap counts between children, not before the first: heights 20 and 30 with a gap of 5
        // make 55.
        total += item.height + (i == 0 ? 0.0 : gap);
        if (item.record.expand && !item.record.height) ++flexible;
    }
    if (bounded_height && total > inner_height) shrink_scrolling(items, total - inner_height);
    // `total` still holds the height from before any shrinking, so a column that had to shrink
    // does not grow here as well.
    if (flexible > 0 && bounded_height && inner_height > total) {
        // With 300 available, 200 used and two flexible children, each is offered 50 more. What a
        // maximum height cuts off is not passed on to the others.
        const double portion = (inner_height - total) / static_cast<double>(flexible);
        for (Item& item : items) {
            if (!item.record.expand || item.record.height) continue;
            double grown = item.height + portion;
            // The cap limits growth alone: a child naturally taller than its maximum keeps its
            // height here.
            if (item.record.max_height) grown = std::min(grown, std::max(item.height, *item.record.max_height));
            item.height = grown;
        }
    }

    std::vector<Rect> rects(children_.size());
    double y = area.y0 + pad_y;
    for (std::size_t i = 0; i < items.size(); ++i) {
        double x = area.x0 + pad_x;
        // The floor of zero keeps a child wider than the column at the left padding instead of
        // shifting it out to the left.
        if (center && bounded_width) x += std::max(0.0, (inner_width - items[i].width) / 2.0);
        rects[i] = Rect{x, y, x + items[i].width, y + items[i].height};
        y += items[i].height + gap;
    }
    return rects;
}

LayoutRecord Column::build_layout() const {
    LayoutRecord record;
    record.content = [this](const LayoutContext& context) {
        const Rect area{0.0, 0.0, context.available.width, layout::kUnbounded};
        std::vector<Rect> rects = placements(area, context);
        const double pad_x = inset.value_or(0.0) + (padding ? padding->first : 0.0);
        const double pad_y = inset.value_or(0.0) + (padding ? padding->second : 0.0);
        Size size{0.0, 0.0};
        for (const Rect& rect : rects) {
            // `x1` and `y1` already contain the left and top padding. With a padding of 10 and a
            // child of 50 by 20 at the left, `x1` is 60, so the width is 50, then 70 with both
            // sides; `y1` is 30 and needs just the bottom, making 40.
            size.width = std::max(size.width, rect.x1 - pad_x);
            size.height = std::max(size.height, rect.y1);
        }
        size.width += 2.0 * pad_x;
        size.height += pad_y;
        // With no child, no rectangle carried the top padding in, so both sides are counted here.
        if (rects.empty()) size.height = 2.0 * pad_y;
        if (fill_width && layout::is_finite(context.available.width)) size.width = context.available.width;
        return size;
    };
    return record;
}

}  // namespace vask_ui::widget::column
