#include "vask_ui/widget/row.hpp"

#include <algorithm>

#include "vask_ui/widget/child_list.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::row {

namespace {

struct Item {
    LayoutRecord record;
    double base = 0.0;  // the width it takes before free room is shared
    double width = 0.0;
    double height = 0.0;
};

// Shares the free room equally among the expanding items, each held to its maximum width;
// what a capped item cannot take goes to the others.
void share(std::vector<Item*>& flexible, double free) {
    std::vector<Item*> open = flexible;
    while (free > 0.0 && !open.empty()) {
        const double portion = free / static_cast<double>(open.size());
        std::vector<Item*> still_open;
        double used = 0.0;
        for (Item* item : open) {
            double grow = portion;
            if (item->record.max_width) grow = std::min(grow, std::max(0.0, *item->record.max_width - item->width));
            item->width += grow;
            used += grow;
            if (grow == portion) still_open.push_back(item);
        }
        free -= used;
        if (still_open.size() == open.size()) break;
        open = std::move(still_open);
    }
}

}  // namespace

Row Row::push(BoxedWidget child) && {
    if (child) children_.push_back(std::move(child));
    structure_dirty_ = true;
    layout_dirty_ = true;
    return std::move(*this);
}

std::string Row::type_name() const { return "vask_ui::widget::row::Row"; }

void Row::sync() { child_list::sync_all(children_); }
bool Row::update() { return child_list::update_all(children_); }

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
            if (!bounded) item.base = layout::preferred_size(*children_[i], layout::offer(context, width, height)).width;
        } else {
            item.base = layout::preferred_size(*children_[i], layout::offer(context, width, height)).width;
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
        if (!flexible.empty()) {
            const double before = free;
            double grown = 0.0;
            share(flexible, free);
            for (Item* item : flexible) grown += item->width - item->base;
            free = std::max(0.0, before - grown);
        }
        double line_height = 0.0;
        for (std::size_t i = first; i < last; ++i) {
            items[i].height = layout::preferred_size(*children_[i], layout::offer(context, items[i].width, height)).height;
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

void Row::apply_layout(const Rect& rect, const LayoutContext& context) {
    rect_ = rect;
    std::vector<Rect> rects = placements(rect, context);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->apply_layout(rects[i], context);
    layout_dirty_ = false;
    redraw_ = true;
}

void Row::draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
               const DrawContext& context) const {
    child_list::draw_all(children_, painter, theme, scale, opacity, context);
}

void Row::draw_with_presence(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                             const DrawContext& context) const {
    if (!is_clipped_out(context, rect_)) draw(painter, theme, scale, opacity, context);
}

void Row::handle_event(const event::Event& event, event::EventContext& context) {
    child_list::dispatch(children_, event, context);
}

std::vector<const Widget*> Row::children() const { return child_list::view(children_); }
void Row::for_each_child(const std::function<void(const Widget&)>& step) const {
    for (const BoxedWidget& child : children_) step(*child);
}
std::vector<Widget*> Row::children_mut() { return child_list::view_mut(children_); }

bool Row::needs_commit() const { return Widget::needs_commit(); }
void Row::on_commit() { Widget::on_commit(); }
Outcome Row::start_resource_operation_with_document(const DocumentContext& document, std::uint8_t kind,
                                                    std::string_view operation, std::string_view payload,
                                                    const Record& further) {
    return Widget::start_resource_operation_with_document(document, kind, operation, payload, further);
}
bool Row::wants_pointer_capture() const { return child_list::any_wants_pointer_capture(children_); }
bool Row::take_structure_dirty() {
    const bool own = structure_dirty_;
    structure_dirty_ = false;
    return child_list::take_structure_dirty_all(children_) || own;
}
bool Row::needs_redraw() const { return redraw_ || Widget::needs_redraw(); }
void Row::collect_damage(std::vector<Rect>& damage) const {
    if (needs_redraw()) damage.push_back(rect_);
}
void Row::mark_drawn() {
    redraw_ = false;
    Widget::mark_drawn();
}
void Row::release_scene_cache() { Widget::release_scene_cache(); }
bool Row::is_layout_dirty() const { return layout_dirty_ || Widget::is_layout_dirty(); }

}  // namespace vask_ui::widget::row
