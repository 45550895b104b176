#pragma once

// The image library as recognition uses it (owned images, error text) and what a decoded page
// holds.

#include <vips/vips.h>

#include <memory>
#include <string>

#include "media/ocr/page.hpp"
#include "media/vips/image.hpp"

namespace media::ocr::detail {

using media::vips::ImagePtr;
using media::vips::take_error;

}  // namespace media::ocr::detail

namespace media::ocr {

struct DecodedPage::Impl {
    detail::ImagePtr image;  // fully decoded, in memory
    // The decoded samples, band-packed rows, as the image library holds them in memory.
    const std::uint8_t* samples = nullptr;

    explicit Impl(detail::ImagePtr decoded)
        : image(std::move(decoded)), samples(static_cast<const std::uint8_t*>(vips_image_get_data(image.get()))) {}
};

}  // namespace media::ocr
