#include "vask_ui/widget/row.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "vask_ui/widget/layout.hpp"
#include "vask_ui/widget/share.hpp"

namespace vask_ui::widget::row {

namespace {

struct Item {
    LayoutRecord record;
    double base = 0.0;  // the width it takes before free room is shared
    double width = 0.0;
    double height = 0.0;
    std::optional<Size> offered;  // its size for the row's whole width, when it was asked
};

// Grows the expanding items into the free room in equal parts, each held to its maximum width;
// what a capped item cannot take goes to the others. Gives back the room left over.
double share(const std::vector<Item*>& flexible, double free) {
    std::vector<layout::Claim> claims;
    for (const Item* item : flexible) {
        const double room = item->record.max_width ? std::max(0.0, *item->record.max_width - item->width)
                                                   : std::numeric_limits<double>::infinity();
        claims.push_back(layout::Claim{room});
    }
    const double left = layout::share_equally(claims, free);
    for (std::size_t i = 0; i < flexible.size(); ++i) flexible[i]->width += claims[i].taken;
    return left;
}

}  // namespace

std::string Row::type_name() const { return "vask_ui::widget::row::Row"; }

std::vector<Rect> Row::placements(const Rect& area, const LayoutContext& context) const {
    const double gap = spacing.value_or(8.0);
    const double width = area.width();
    const bool bounded = layout::is_finite(width);
    const double height = area.height();

    std::vector<Item> items(children_.size());
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Item& item = items[i];
        item.record = children_[i]->build_layout();
        if (item.record.expand && !item.record.width) {
            item.base = item.record.min_width.value_or(0.0);
            if (!bounded) {
                item.offered = layout::preferred_size(*children_[i], layout::offer(context, width, height));
                item.base = item.offered->width;
            }
        } else {
            item.offered = layout::preferred_size(*children_[i], layout::offer(context, width, height));
            item.base = item.offered->width;
        }
        if (bounded) item.base = std::min(item.base, width);
        item.width = item.base;
    }

    // Lines: one unless wrapping is on and the room is bounded.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    double used = 0.0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double needed = (i == start ? 0.0 : gap) + items[i].base;
        if (wrap && bounded && i > start && used + needed > width) {
            lines.emplace_back(start, i);
            start = i;
            used = items[i].base;
        } else {
            used += needed;
        }
    }
    if (start < items.size()) lines.emplace_back(start, items.size());

    // A stretching row of one line within a bounded height hands all of it to its children, so
    // that a column below it can tell how much room it really has.
    const bool fill_height = stretch && lines.size() == 1 && layout::is_finite(height);

    std::vector<Rect> rects(children_.size());
    double y = area.y0;
    for (const auto& [first, last] : lines) {
        double taken = 0.0;
        std::vector<Item*> flexible;
        for (std::size_t i = first; i < last; ++i) {
            taken += items[i].base + (i == first ? 0.0 : gap);
            if (items[i].record.expand && !items[i].record.width) flexible.push_back(&items[i]);
        }
        double free = bounded ? std::max(0.0, width - taken) : 0.0;
        if (!flexible.empty()) free = std::max(0.0, share(flexible, free));
        double line_height = 0.0;
        for (std::size_t i = first; i < last; ++i) {
            // The same width as first offered gives the same answer; the child is not asked again.
            items[i].height = items[i].offered && items[i].width == width
                                  ? items[i].offered->height
                                  : layout::preferred_size(*children_[i], layout::offer(context, items[i].width, height)).height;
            line_height = std::max(line_height, items[i].height);
        }
        if (fill_height) line_height = height;
        double x = area.x0 + (align_end ? free : 0.0);
        for (std::size_t i = first; i < last; ++i) {
            const double h = stretch ? line_height : items[i].height;
            const double top = y + (line_height - h) / 2.0;
            rects[i] = Rect{x, top, x + items[i].width, top + h};
            x += items[i].width + gap;
        }
        y += line_height + gap;
    }
    return rects;
}

LayoutRecord Row::build_layout() const {
    LayoutRecord record;
    record.content = [this](const LayoutContext& context) {
        const Rect area{0.0, 0.0, context.available.width, context.available.height};
        std::vector<Rect> rects = placements(area, context);
        Size size{};
        bool any_expand = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            size.width = std::max(size.width, rects[i].x1);
            size.height = std::max(size.height, rects[i].y1);
            any_expand = any_expand || children_[i]->build_layout().expand;
        }
        if (any_expand && layout::is_finite(context.available.width)) size.width = context.available.width;
        return size;
    };
    return record;
}

}  // namespace vask_ui::widget::row
