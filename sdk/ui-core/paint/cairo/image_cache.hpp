#pragma once

// Pictures made ready for the screen once. Turning a page's RGBA pixels into Cairo's format and
// scaling them down to the few hundred device pixels they are shown at is the dearest thing a
// frame can do; a page's pixels never change while they live, so the scaled picture is kept
// for them, and found again only while the very same pixels are alive.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vask_ui/paint/cairo_owners.hpp"

namespace vask_ui::paint::image_cache {

using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

// Straight RGBA rows as Cairo's premultiplied native-endian ARGB; null when it cannot be made.
SurfacePtr argb_surface(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

// Makes the picture the source at the origin, sampled as every scaled picture is.
void set_scaled_source(cairo_t* cr, cairo_surface_t* picture);

// The picture scaled to exactly this many device pixels, with a reference for the caller; null
// when it cannot be made.
SurfacePtr scaled(const Pixels& rgba, std::uint32_t width, std::uint32_t height, int device_width,
                        int device_height);

// How many scaled pictures are kept now.
std::size_t kept();

}  // namespace vask_ui::paint::image_cache
