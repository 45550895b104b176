#pragma once

// Turns a decoded page into the grayscale image the OCR engine reads best.

#include <cstdint>
#include <expected>
#include <optional>

#include "media/ocr/gray_image.hpp"
#include "media/ocr/ocr_types.hpp"
#include "media/ocr/page.hpp"

namespace media::ocr {

struct PreparedPage {
    GrayImage image;                   // same width and height as the page
    std::optional<double> angle;       // degrees the page was turned by; none when it was not
};

// The contrast raise (by 22) applied to one grey value.
std::uint8_t raise_contrast(std::uint8_t value);

// Grayscale, contrast, then straightening when the page is tilted by about half a degree or more.
// ImageTooLarge beyond the size limits; Image when the page's own pixels cannot be converted.
std::expected<PreparedPage, OcrError> prepare_for_ocr(const DecodedPage& page);

}  // namespace media::ocr
