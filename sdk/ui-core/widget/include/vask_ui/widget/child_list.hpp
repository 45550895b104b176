#pragma once

// What every container does with the boxed children it holds, the same way for a list of
// children and for a single slot (seen as a list of none or one).

#include <span>
#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::child_list {

// A single slot as a list: empty while it holds no child.
std::span<BoxedWidget> one(BoxedWidget& slot);
std::span<const BoxedWidget> one(const BoxedWidget& slot);

std::vector<const Widget*> view(std::span<const BoxedWidget> children);
std::vector<Widget*> view_mut(std::span<BoxedWidget> children);
void sync_all(std::span<BoxedWidget> children);
// Every child is asked (each may have work to do); true when any changed.
bool update_all(std::span<BoxedWidget> children);
// The topmost (last drawn) child sees the event first; the offer stops once it is handled.
void dispatch(std::span<BoxedWidget> children, const event::Event& event, event::EventContext& context);
void draw_all(std::span<const BoxedWidget> children, paint::Painter& painter, const theme::Theme& theme,
              double scale, double opacity, const DrawContext& context);
// Draws one child clipped to the box: the painter's clip and the context's clip both shrink to it.
void draw_clipped(const Widget& child, const Rect& box, paint::Painter& painter, const theme::Theme& theme,
                  double scale, double opacity, const DrawContext& context);
// Lays each child out at its place (one place per child, in order).
void apply_all(std::span<BoxedWidget> children, std::span<const Rect> places, const LayoutContext& context);
// Every child is asked, so each one's flag is taken even after one answered true.
bool take_structure_dirty_all(std::span<BoxedWidget> children);
bool any_wants_pointer_capture(std::span<const BoxedWidget> children);

}  // namespace vask_ui::widget::child_list
