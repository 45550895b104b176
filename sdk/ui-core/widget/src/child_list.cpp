#include "vask_ui/widget/child_list.hpp"

#include <algorithm>

#include "vask_ui/paint/painter.hpp"

namespace vask_ui::widget::child_list {

std::vector<const Widget*> view(const std::vector<BoxedWidget>& children) {
    std::vector<const Widget*> list;
    list.reserve(children.size());
    for (const BoxedWidget& child : children) list.push_back(child.get());
    return list;
}

std::vector<Widget*> view_mut(std::vector<BoxedWidget>& children) {
    std::vector<Widget*> list;
    list.reserve(children.size());
    for (BoxedWidget& child : children) list.push_back(child.get());
    return list;
}

void sync_all(std::vector<BoxedWidget>& children) {
    for (BoxedWidget& child : children) child->sync();
}

bool update_all(std::vector<BoxedWidget>& children) {
    bool changed = false;
    for (BoxedWidget& child : children) changed = child->update() || changed;
    return changed;
}

void dispatch(std::vector<BoxedWidget>& children, const event::Event& event, event::EventContext& context) {
    for (auto it = children.rbegin(); it != children.rend() && !context.handled; ++it) (*it)->handle_event(event, context);
}

void draw_all(const std::vector<BoxedWidget>& children, paint::Painter& painter, const theme::Theme& theme,
              double scale, double opacity, const DrawContext& context) {
    for (const BoxedWidget& child : children) child->draw_with_presence(painter, theme, scale, opacity, context);
}

bool take_structure_dirty_all(std::vector<BoxedWidget>& children) {
    bool dirty = false;
    for (BoxedWidget& child : children) dirty = child->take_structure_dirty() || dirty;
    return dirty;
}

bool any_wants_pointer_capture(const std::vector<BoxedWidget>& children) {
    for (const BoxedWidget& child : children) {
        if (child->wants_pointer_capture()) return true;
    }
    return false;
}

void draw_clipped(const Widget& child, const Rect& box, paint::Painter& painter, const theme::Theme& theme,
                  double scale, double opacity, const DrawContext& context) {
    DrawContext inner = context;
    Rect bounds = box;
    if (context.clip) {
        bounds = Rect{std::max(bounds.x0, context.clip->x0), std::max(bounds.y0, context.clip->y0),
                      std::min(bounds.x1, context.clip->x1), std::min(bounds.y1, context.clip->y1)};
    }
    inner.clip = bounds;
    painter.push_clip(box);
    child.draw_with_presence(painter, theme, scale, opacity, inner);
    painter.pop_clip();
}

}  // namespace vask_ui::widget::child_list
