#pragma once

// The first step of page preparation: the page as 8-bit grey with the contrast raised.

#include <expected>

#include "media/ocr/gray_image.hpp"
#include "media/ocr/ocr_types.hpp"
#include "media/ocr/page.hpp"

namespace media::ocr::detail {

// 8-bit luminance of any decoded page, contrast raised by 22. Image when the page's own pixels
// cannot be converted.
std::expected<GrayImage, OcrError> contrasted_gray(const DecodedPage& page);

}  // namespace media::ocr::detail
