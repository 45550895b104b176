#include "vask_ui/widget/column.hpp"

#include <algorithm>

#include "vask_ui/widget/child_list.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::column {

Column Column::push(BoxedWidget child) && {
    if (child) children_.push_back(std::move(child));
    structure_dirty_ = true;
    layout_dirty_ = true;
    return std::move(*this);
}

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
    std::vector<Item*> open;
    for (Item& item : items) {
        if (item.record.shrink && !item.record.height) open.push_back(&item);
    }
    while (shortfall > 1e-9 && !open.empty()) {
        const double portion = shortfall / static_cast<double>(open.size());
        std::vector<Item*> still_open;
        for (Item* item : open) {
            const double floor = std::max(0.0, item->record.min_height.value_or(0.0));
            const double cut = std::min(portion, std::max(0.0, item->height - floor));
            item->height -= cut;
            shortfall -= cut;
            if (cut == portion) still_open.push_back(item);
        }
        if (still_open.size() == open.size()) break;
        open = std::move(still_open);
    }
}

}  // namespace

std::string Column::type_name() const { return "vask_ui::widget::column::Column"; }

void Column::sync() { child_list::sync_all(children_); }
bool Column::update() { return child_list::update_all(children_); }

std::vector<Rect> Column::placements(const Rect& area, const LayoutContext& context) const {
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
        if (item.record.max_width) item.width = std::min(item.width, *item.record.max_width);
        // Offered the same width again, a child would give the same answer: it is not asked twice
        // (nested columns would otherwise measure their leaves twice per level).
        item.height = item.width == inner_width
                          ? natural.height
                          : layout::preferred_size(*children_[i], layout::offer(context, item.width, layout::kUnbounded)).height;
        total += item.height + (i == 0 ? 0.0 : gap);
        if (item.record.expand && !item.record.height) ++flexible;
    }
    if (bounded_height && total > inner_height) shrink_scrolling(items, total - inner_height);
    if (flexible > 0 && bounded_height && inner_height > total) {
        const double portion = (inner_height - total) / static_cast<double>(flexible);
        for (Item& item : items) {
            if (!item.record.expand || item.record.height) continue;
            double grown = item.height + portion;
            if (item.record.max_height) grown = std::min(grown, std::max(item.height, *item.record.max_height));
            item.height = grown;
        }
    }

    std::vector<Rect> rects(children_.size());
    double y = area.y0 + pad_y;
    for (std::size_t i = 0; i < items.size(); ++i) {
        double x = area.x0 + pad_x;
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
            size.width = std::max(size.width, rect.x1 - pad_x);
            size.height = std::max(size.height, rect.y1);
        }
        size.width += 2.0 * pad_x;
        size.height += pad_y;
        if (rects.empty()) size.height = 2.0 * pad_y;
        if (fill_width && layout::is_finite(context.available.width)) size.width = context.available.width;
        return size;
    };
    return record;
}

void Column::apply_layout(const Rect& rect, const LayoutContext& context) {
    rect_ = rect;
    std::vector<Rect> rects = placements(rect, context);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->apply_layout(rects[i], context);
    layout_dirty_ = false;
    redraw_ = true;
}

void Column::draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                  const DrawContext& context) const {
    child_list::draw_all(children_, painter, theme, scale, opacity, context);
}

void Column::draw_with_presence(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                                const DrawContext& context) const {
    if (!is_clipped_out(context, rect_)) draw(painter, theme, scale, opacity, context);
}

void Column::handle_event(const event::Event& event, event::EventContext& context) {
    child_list::dispatch(children_, event, context);
}

std::vector<const Widget*> Column::children() const { return child_list::view(children_); }
void Column::for_each_child(const std::function<void(const Widget&)>& step) const {
    for (const BoxedWidget& child : children_) step(*child);
}
std::vector<Widget*> Column::children_mut() { return child_list::view_mut(children_); }

bool Column::has_action_control_bindings() const { return Widget::has_action_control_bindings(); }
bool Column::needs_commit() const { return Widget::needs_commit(); }
void Column::on_commit() { Widget::on_commit(); }
Outcome Column::start_resource_operation_with_document(const DocumentContext& document, std::uint8_t kind,
                                                       std::string_view operation, std::string_view payload,
                                                       const Record& further) {
    return Widget::start_resource_operation_with_document(document, kind, operation, payload, further);
}
bool Column::wants_pointer_capture() const { return child_list::any_wants_pointer_capture(children_); }
bool Column::take_structure_dirty() {
    const bool own = structure_dirty_;
    structure_dirty_ = false;
    return child_list::take_structure_dirty_all(children_) || own;
}
bool Column::needs_redraw() const { return redraw_ || Widget::needs_redraw(); }
void Column::collect_damage(std::vector<Rect>& damage) const {
    if (needs_redraw()) damage.push_back(rect_);
}
void Column::mark_drawn() {
    redraw_ = false;
    Widget::mark_drawn();
}
void Column::release_scene_cache() { Widget::release_scene_cache(); }
bool Column::is_layout_dirty() const { return layout_dirty_ || Widget::is_layout_dirty(); }

}  // namespace vask_ui::widget::column
