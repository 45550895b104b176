#pragma once

// One call carried out on the UI thread against the window's root widget. Invoke and
// InvokeOperation hand the operation to the tree the way the toolkit routes every resource
// operation: the children first, so a bound button or segmented control takes its own
// action, then the root's own resource operation.

#include "vask_ui/actions_bus/request.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::actions_bus {

// The texts must already have passed check_request.
Reply carry_out(const Request& request, widget::Widget& root);

}  // namespace vask_ui::actions_bus
