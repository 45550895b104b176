#include "vask_ui/widget/card_grid.hpp"

#include <algorithm>
#include <cmath>

#include "vask_ui/widget/child_list.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::card {

std::string CardGrid::type_name() const { return "vask_ui::widget::card::CardGrid"; }

std::size_t CardGrid::column_count(double width) const {
    if (!layout::is_finite(width) || width <= 0.0) return 1;
    const double preferred = std::max(1.0, column_width);
    auto columns = static_cast<std::size_t>(std::max(1.0, std::floor((width + kGap) / (preferred + kGap))));
    const double minimum = min_column_width.value_or(0.0);
    while (columns > 1 && (width - kGap * static_cast<double>(columns - 1)) / static_cast<double>(columns) < minimum) {
        --columns;
    }
    return columns;
}

std::vector<Rect> CardGrid::place(const Rect& area, const LayoutContext& context) const {
    std::vector<Rect> rects(cards.size());
    if (cards.empty()) return rects;
    const double width = layout::is_finite(area.width()) ? area.width() : column_width;
    const std::size_t columns = column_count(width);
    double cell_width = (width - kGap * static_cast<double>(columns - 1)) / static_cast<double>(columns);
    if (max_column_width) cell_width = std::min(cell_width, *max_column_width);
    cell_width = std::max(0.0, cell_width);
    double y = area.y0;
    for (std::size_t first = 0; first < cards.size(); first += columns) {
        const std::size_t last = std::min(cards.size(), first + columns);
        double row_height = 0.0;
        for (std::size_t i = first; i < last; ++i) {
            row_height = std::max(row_height, layout::preferred_size(*cards[i], layout::offer(context, cell_width, layout::kUnbounded)).height);
        }
        for (std::size_t i = first; i < last; ++i) {
            const double x = area.x0 + static_cast<double>(i - first) * (cell_width + kGap);
            rects[i] = Rect{x, y, x + cell_width, y + row_height};
        }
        y += row_height + kGap;
    }
    return rects;
}

LayoutRecord CardGrid::build_layout() const {
    LayoutRecord record;
    record.content = [this](const LayoutContext& context) {
        std::vector<Rect> rects = place(Rect{0.0, 0.0, context.available.width, layout::kUnbounded}, context);
        Size size{layout::is_finite(context.available.width) ? context.available.width : 0.0, 0.0};
        for (const Rect& rect : rects) {
            size.width = std::max(size.width, rect.x1);
            size.height = std::max(size.height, rect.y1);
        }
        return size;
    };
    return record;
}

void CardGrid::apply_layout(const Rect& rect, const LayoutContext& context) {
    rect_ = rect;
    cells = place(rect, context);
    child_list::apply_all(cards, cells, context);
}

}  // namespace vask_ui::widget::card
