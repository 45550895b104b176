#pragma once

// The small part of libvips that every preview needs: owned images, and turning a finished
// picture into RGBA bytes. The library is started by media::vips::started().

#include <vips/vips.h>

#include <optional>

#include "hostops/printing/records.hpp"
#include "media/vips/image.hpp"

namespace glimpse::detail {

using media::vips::ImagePtr;
using media::vips::SourcePtr;

// A failed step leaves its text in the library's shared error buffer; previews never show it.
void drop_error();

// The picture as 8-bit sRGB with an opaque alpha where it had none, computed and copied out.
// None when the pixels cannot be computed (a broken file shows here, since loading is lazy).
std::optional<hostops::printing::PreviewImage> to_preview(VipsImage* image);

}  // namespace glimpse::detail
