#include "vask_ui/widget/child_list.hpp"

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

}  // namespace vask_ui::widget::child_list
