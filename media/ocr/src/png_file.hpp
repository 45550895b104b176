#pragma once

// A grayscale page written as an 8-bit grey PNG whose rows are stored, not compressed.

#include <expected>
#include <string>

#include "media/ocr/gray_image.hpp"

namespace media::ocr::detail {

// Writes the whole PNG into `fd` from offset 0, on several threads; the error text on failure.
std::expected<void, std::string> write_stored_png(int fd, const GrayImage& image);

}  // namespace media::ocr::detail
