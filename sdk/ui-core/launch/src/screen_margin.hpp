#pragma once

// The room the window keeps free around a screen that brings no margin of its own.

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::launch::screen_margin {

inline constexpr double kMargin = 24.0;

// Looks through the wrappers at the top of the tree (widgets of one child) to the screen's outer
// column: one without an inset or padding of its own gets the window's margin. A screen that
// starts with a row (a page frame centring its content) or whose column sets its own inset gets
// none.
double for_screen(widget::Widget& root);

}  // namespace vask_ui::launch::screen_margin
