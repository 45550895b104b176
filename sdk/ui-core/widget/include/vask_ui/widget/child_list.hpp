#pragma once

// What every container that holds a list of boxed children does with them the same way.

#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::child_list {

std::vector<const Widget*> view(const std::vector<BoxedWidget>& children);
std::vector<Widget*> view_mut(std::vector<BoxedWidget>& children);
void sync_all(std::vector<BoxedWidget>& children);
// Every child is asked (each may have work to do); true when any changed.
bool update_all(std::vector<BoxedWidget>& children);
// The topmost (last drawn) child sees the event first; the offer stops once it is handled.
void dispatch(std::vector<BoxedWidget>& children, const event::Event& event, event::EventContext& context);
void draw_all(const std::vector<BoxedWidget>& children, paint::Painter& painter, const theme::Theme& theme,
              double scale, double opacity, const DrawContext& context);
// Draws one child clipped to the box: the painter's clip and the context's clip both shrink to it.
void draw_clipped(const Widget& child, const Rect& box, paint::Painter& painter, const theme::Theme& theme,
                  double scale, double opacity, const DrawContext& context);
bool take_structure_dirty_all(std::vector<BoxedWidget>& children);
bool any_wants_pointer_capture(const std::vector<BoxedWidget>& children);

}  // namespace vask_ui::widget::child_list
