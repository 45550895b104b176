#pragma once

// Owners of what Cairo hands the painter: each freed once, with Cairo's own function.

#include <cairo.h>

#include "handles/owned.hpp"

namespace vask_ui::paint {

using SurfacePtr = handles::Owned<cairo_surface_t, cairo_surface_destroy>;
using ContextPtr = handles::Owned<cairo_t, cairo_destroy>;

}  // namespace vask_ui::paint
