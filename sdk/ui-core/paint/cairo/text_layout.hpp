#pragma once

// One way of turning a text and its style into a Pango layout, shared by the measurer and the
// painter so that what layout reserved is what gets drawn.

#include <pango/pangocairo.h>

#include <optional>
#include <string_view>

#include "handles/gobject_ptr.hpp"
#include "vask_ui/paint/painter.hpp"

namespace vask_ui::paint::text_layout {

// The size in pixels that a style's text is set in.
double font_size(double size);

// A width in Pango units as a layout is given it: -1 (none) when absent, not finite or not
// positive, and wider lines than Pango's 32-bit units hold are not asked for.
int pango_width(std::optional<double> width);

// A context of the default font map with the toolkit's font options. Metrics are unhinted so
// sizes do not change with the drawing scale.
handles::GObjectPtr<PangoContext> new_context();

// With a width the text breaks into lines no wider than it when wrap is set, and is cut with an
// ellipsis otherwise; without one, each '\n' starts a line.
handles::GObjectPtr<PangoLayout> make_layout(PangoContext* context, std::string_view text, const TextStyle& style,
                                             std::optional<double> width, bool wrap);

// The layout's logical size in whole pixels, rounded up.
Size pixel_size(PangoLayout* layout);

}  // namespace vask_ui::paint::text_layout
