#pragma once

// Small helpers around the libvips C interface: one-time start, owned images, error text.

#include <vips/vips.h>

#include <memory>
#include <string>

#include "media/ocr/page.hpp"

namespace media::ocr::detail {

// Starts libvips once per process; false when it cannot start.
bool vips_ready();

struct ImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, ImageUnref>;

// The library's pending error text (cleared), or `fallback` when it has none.
std::string take_error(const char* fallback);

}  // namespace media::ocr::detail

namespace media::ocr {

struct DecodedPage::Impl {
    detail::ImagePtr image;  // fully decoded, in memory
};

}  // namespace media::ocr
