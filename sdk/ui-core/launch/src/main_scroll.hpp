#pragma once

// A wheel turned over the window where no scroll view lies (the margins beside a centred column,
// a header above it) still scrolls the screen: it goes to the screen's main scroll view, the
// largest one that no other holds.

#include "vask_ui/event/event.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::launch::main_scroll {

// For a wheel event that nothing took: scrolls the main view when the pointer is over no scroll
// view at all. True when it moved, so the tree must be laid out again.
bool take_stray_wheel(widget::Widget& root, const event::Scroll& scroll);

}  // namespace vask_ui::launch::main_scroll
