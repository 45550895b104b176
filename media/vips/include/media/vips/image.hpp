#pragma once

// Owned images and error text of the image library's C interface.

#include <vips/vips.h>

#include <string>

#include "handles/gobject_ptr.hpp"

namespace media::vips {

// One reference to an image, or to a source the library reads from.
using ImagePtr = handles::GObjectPtr<VipsImage>;
using SourcePtr = handles::GObjectPtr<VipsSource>;

// The library's pending error text (cleared), or `fallback` when it has none.
std::string take_error(const char* fallback);

}  // namespace media::vips
