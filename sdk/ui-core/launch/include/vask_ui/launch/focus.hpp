#pragma once

// Keyboard focus across the tree: one widget at a time, moved with Tab and Shift+Tab.

#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::launch::focus {

// Every widget that holds the focus, in tree order.
std::vector<widget::Widget*> focused(widget::Widget& root);
// After a widget took the focus: those that held it before lose it.
void keep_only_new(const std::vector<widget::Widget*>& before, widget::Widget& root);
// The controls that Tab reaches, in tree order: focusable, enabled, and where the window shows
// them or a scroll view can bring them into sight. A scroll view that holds controls is left out;
// its controls stand in for it.
std::vector<widget::Widget*> tab_order(widget::Widget& root);
// Moves the focus to the next (or previous) control of the tab order and scrolls it into view;
// with nothing focused yet, to the first (or last) one on screen. Null when there is none.
widget::Widget* move(widget::Widget& root, bool backwards);

}  // namespace vask_ui::launch::focus
