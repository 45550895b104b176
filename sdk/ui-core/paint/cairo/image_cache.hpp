#pragma once

// Pictures made ready for the screen once. Turning a page's RGBA pixels into Cairo's format and
// scaling them down to the few hundred device pixels they are shown at is the dearest thing a
// frame can do; a page's pixels never change while they live, so the scaled picture is kept
// for them, and found again only while the very same pixels are alive.
//
// A large picture (a scanned page) is never made on the frame's thread: a background worker
// reduces it straight from its pixels, and until it is ready a frame draws the same pixels'
// picture at another size, or a placeholder. When it is ready the worker wakes the loop and
// `made_in_background` grows, so the loop knows to paint again.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vask_ui/paint/cairo_owners.hpp"

namespace vask_ui::paint::image_cache {

using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

// Pictures of at most this many pixels are made at once by the frame that needs them: a fraction
// of a frame's time. Larger ones are left to the worker.
inline constexpr std::uint64_t kAtOncePixels = std::uint64_t{1} << 20;

// Straight RGBA rows as Cairo's premultiplied native-endian ARGB; null when it cannot be made.
SurfacePtr argb_surface(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

// Makes the picture the source at the origin, sampled as every scaled picture is.
void set_scaled_source(cairo_t* cr, cairo_surface_t* picture);

// A new picture of exactly device_width x device_height made from `source` (width x height) by
// Cairo's scaling; null when it cannot be made.
SurfacePtr scaled_copy(cairo_surface_t* source, std::uint32_t width, std::uint32_t height, int device_width,
                       int device_height);

// What a frame can draw of shared pixels at a device size.
struct Found {
    SurfacePtr picture;     // with a reference for the caller; null: nothing to draw yet
    bool exact = false;     // the picture has the size asked for; else it is a stand-in to scale
    bool pending = false;   // the worker is making the picture of the size asked for
};

// The picture scaled to exactly this many device pixels. A small one is made at once (null when
// it cannot be made); for a large one not made yet, the worker is asked for it and the answer is
// pending, with a stand-in when these pixels are kept at another size.
Found scaled(const Pixels& rgba, std::uint32_t width, std::uint32_t height, int device_width, int device_height);

// How many pictures the worker has finished and kept, since the process started.
std::uint64_t made_in_background();

// How many scaled pictures are kept now.
std::size_t kept();

}  // namespace vask_ui::paint::image_cache
