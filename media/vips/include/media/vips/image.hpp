#pragma once

// Owned images and error text of the image library's C interface.

#include <vips/vips.h>

#include <memory>
#include <string>

namespace media::vips {

struct ImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, ImageUnref>;

// The library's pending error text (cleared), or `fallback` when it has none.
std::string take_error(const char* fallback);

}  // namespace media::vips
