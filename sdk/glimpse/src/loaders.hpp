#pragma once

// Which of the image library's readers a preview may use. Only the common, well-kept picture
// readers and the PDF reader: the catch-all and rarely used readers stay out of reach of a file
// that anyone could have handed the user.

#include <vips/vips.h>

#include <cstdint>

#include "glimpse/category.hpp"

namespace glimpse::detail {

// The category that the reader the library picks for `source` (by content) belongs to: Pdf,
// Image, or Other when no allowed reader claims it.
category::Category category_of_source(VipsSource* source);

// A picture may have at most this many pixels: previews are drawn while it is read, never
// held whole, but decoding a picture beyond this takes too long to be worth waiting for.
inline constexpr std::uint64_t max_picture_pixels = std::uint64_t{1} << 28;

}  // namespace glimpse::detail
