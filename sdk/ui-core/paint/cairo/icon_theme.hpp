#pragma once

// Symbolic icons of the desktop icon theme, found by their freedesktop names.

#include <cairo.h>

#include <string_view>

#include "vask_ui/geometry.hpp"
#include "vask_ui/paint/color.hpp"

namespace vask_ui::paint::icon_theme {

// Draws the icon scaled into dest, every painted pixel in the colour (its alpha kept as
// coverage). Returns false and draws nothing when the theme has no such icon.
bool draw_icon(cairo_t* cr, const Rect& dest, std::string_view name, const Color& color);

}  // namespace vask_ui::paint::icon_theme
