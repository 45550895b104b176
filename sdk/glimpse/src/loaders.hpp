#pragma once

// The three readers of the image library that a preview uses, each called by name: the file's
// first bytes chose it, so no other reader ever sees a file that anyone could have handed the
// user. Each gives the page or picture already fitted into `size` x `size` (aspect kept), still
// lazy: its pixels are computed when they are copied out, and a broken or truncated file fails
// then. None when the file is refused.

#include <vips/vips.h>

#include <cstdint>

#include "vips_session.hpp"

namespace glimpse::detail {

// The first page, drawn at the scale that fits (smaller pages are drawn larger: their detail
// is real).
ImagePtr fit_pdf_page(VipsSource* source, std::uint32_t size);
// A picture is never enlarged. JPEG is decoded at an eighth, a quarter or half of its size when
// that is still at least the preview's; PNG is reduced strip by strip as it streams in, first
// in whole blocks of pixels.
ImagePtr fit_png(VipsSource* source, std::uint32_t size);
ImagePtr fit_jpeg(VipsSource* source, std::uint32_t size);

// The most a picture may take once decoded (at the size it is decoded at), refused from its
// header alone. The cost of decoding follows the bytes, not the pixels: sixteen-bit samples
// and extra bands cost as much as more pixels.
inline constexpr std::uint64_t max_decoded_bytes = std::uint64_t{1} << 28;

}  // namespace glimpse::detail
