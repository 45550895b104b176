/*
 * Passes layout, events, drawing and state checks from a widget to the children it owns, held as a
 * span of boxes. `one` turns a single optional slot into such a span, so a widget with one child
 * can share the same loops. Events walk the span from the back while drawing walks it from the
 * front: the child painted last, on top, is asked first. Apart from `view` and `view_mut`, the
 * loops dereference the boxes untested, so their spans must hold no empty box.
 */
#include "vask_ui/widget/child_list.hpp"

#include <algorithm>

#include "vask_ui/paint/painter.hpp"

namespace vask_ui::widget::child_list {

// An empty slot gives an empty span, not a span with a null box in it. The span points at the slot
// itself, so the slot must outlive it.
std::span<BoxedWidget> one(BoxedWidget& slot) {
    if (!slot) return {};
    return std::span<BoxedWidget>(&slot, 1);
}

std::span<const BoxedWidget> one(const BoxedWidget& slot) {
    if (!slot) return {};
    return std::span<const BoxedWidget>(&slot, 1);
}

std::vector<const Widget*> view(std::span<const BoxedWidget> children) {
    std::vector<const Widget*> list;
    list.reserve(children.size());
    for (const BoxedWidget& child : children) list.push_back(child.get());
    return list;
}

std::vector<Widget*> view_mut(std::span<BoxedWidget> children) {
    std::vector<Widget*> list;
    list.reserve(children.size());
    for (BoxedWidget& child : children) list.push_back(child.get());
    return list;
}

void sync_all(std::span<BoxedWidget> children) {
    for (BoxedWidget& child : children) child->sync();
}

bool update_all(std::span<BoxedWidget> children) {
    bool changed = false;
    // The call stands left of `||` on purpose: the other way round, the first change would
    // short-circuit the update of the remaining children.
    for (BoxedWidget& child : children) changed = child->update() || changed;
    return changed;
}

void dispatch(std::span<BoxedWidget> children, const event::Event& event, event::EventContext& context) {
    for (auto it = children.rbegin(); it != children.rend() && !context.handled; ++it) (*it)->handle_event(event, context);
}

void draw_all(std::span<const BoxedWidget> children, paint::Painter& painter, const theme::Theme& theme,
              double scale, double opacity, const DrawContext& context) {
    for (const BoxedWidget& child : children) child->draw_with_presence(painter, theme, scale, opacity, context);
}

void apply_all(std::span<BoxedWidget> children, std::span<const Rect> places, const LayoutContext& context) {
    // Surplus on either side is ignored: with three children and two places, the third child gets
    // no layout call.
    const std::size_t count = std::min(children.size(), places.size());
    for (std::size_t i = 0; i < count; ++i) children[i]->apply_layout(places[i], context);
}

bool take_structure_dirty_all(std::span<BoxedWidget> children) {
    bool dirty = false;
    for (BoxedWidget& child : children) dirty = child->take_structure_dirty() || dirty;
    return dirty;
}

bool any_wants_pointer_capture(std::span<const BoxedWidget> children) {
    return std::ranges::any_of(children, [](const BoxedWidget& child) { return child->wants_pointer_capture(); });
}

void draw_clipped(const Widget& child, const Rect& box, paint::Painter& painter, const theme::Theme& theme,
                  double scale, double opacity, const DrawContext& context) {
    DrawContext inner = context;
    Rect bounds = box;
    if (context.clip) {
        // Descendants see the overlap of both clips: a box from 0 to 100 under a clip from 50 to
        // 200 leaves 50 to 100.
        bounds = Rect{std::max(bounds.x0, context.clip->x0), std::max(bounds.y0, context.clip->y0),
                      std::min(bounds.x1, context.clip->x1), std::min(bounds.y1, context.clip->y1)};
    }
    inner.clip = bounds;
    painter.push_clip(box);
    child.draw_with_presence(painter, theme, scale, opacity, inner);
    painter.pop_clip();
}

}  // namespace vask_ui::widget::child_list
