#pragma once

// For tests that drive the real window from outside: after each layout the loop can write where
// every labelled widget is and how much of it the window shows, as JSON. Off unless the
// environment names a file (VASK_UI_LAYOUT_REPORT).

#include <optional>
#include <string>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::launch::layout_report {

// The file named by the environment, if any.
std::optional<std::string> target_from_environment();

struct Frame {
    double width = 0.0;   // the window in layout units
    double height = 0.0;
    double pointer_scale = 1.0;  // window units per layout unit
    bool dark = false;
};

// The report as text: {"window": {...}, "widgets": [{"kind", "key", "label", "rect",
// "visible", "focused", "focusable", "enabled"}...]}, in tree order; "visible" is the part the
// window shows (through every clipping ancestor), or null. Always UTF-8: a byte of a label or key
// that is not comes out as U+FFFD.
std::string describe(widget::Widget& root, const Frame& frame);

// Writes it whole (through a temporary file and a rename, so a reader never sees half of it).
// Never fails the window: a report that cannot be made or written is left out.
void write(const std::string& path, widget::Widget& root, const Frame& frame) noexcept;

}  // namespace vask_ui::launch::layout_report
