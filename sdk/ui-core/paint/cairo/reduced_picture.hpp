#pragma once

// A page's pixels brought down to the size they are shown at, straight from its RGBA rows: each
// device pixel is the average of the page's pixels under it. Only the small picture is ever
// made, never a full-size copy of the page, so it costs no more memory than what it shows.

#include <cstdint>

#include "vask_ui/paint/cairo_owners.hpp"

namespace vask_ui::paint::reduced_picture {

// Straight RGBA rows (width * height * 4 bytes, vouched for by the caller) as a premultiplied
// ARGB picture of exactly device_width x device_height. A side larger than the pixels' is first
// reduced to the pixels' own and then scaled up as any picture is. Null when Cairo cannot make
// the picture.
SurfacePtr reduced(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, int device_width,
                   int device_height);

}  // namespace vask_ui::paint::reduced_picture
