#pragma once

// Keyboard focus across the tree: one widget at a time, moved with Tab and Shift+Tab.

#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::launch::focus {

// Every widget that holds the focus, in tree order.
std::vector<widget::Widget*> focused(widget::Widget& root);
// After a widget took the focus: those that held it before lose it.
void keep_only_new(const std::vector<widget::Widget*>& before, widget::Widget& root);
// Moves the focus to the next (or previous) focusable widget; false when there is none.
bool move(widget::Widget& root, bool backwards);

}  // namespace vask_ui::launch::focus
