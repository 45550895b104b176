#pragma once

// Pages the tests draw themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "media/ocr/gray_image.hpp"

namespace media::ocr::testing {

// `text` set in DejaVu Sans at `dpi`, black on white, wrapped to `width` pixels, on a white page
// with margins, then turned clockwise by `degrees`; as PNG bytes (8-bit grayscale).
std::vector<std::uint8_t> render_text_png(const std::string& text, int dpi, int width, double degrees);

// The same page as 8-bit RGBA pixels.
struct RgbaPage {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
RgbaPage render_text_rgba(const std::string& text, int dpi, int width, double degrees);

// Dark bars like lines of words, falling to the right at `degrees` (y grows with x).
GrayImage synthetic_lines(std::uint32_t width, std::uint32_t height, double degrees);

// Encodes 8-bit RGB pixels (three bytes a pixel, row by row) as an sRGB PNG.
std::vector<std::uint8_t> encode_rgb_png(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height);

// Encodes 8-bit samples of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) bands as PNG.
std::vector<std::uint8_t> encode_bands_png(const std::vector<std::uint8_t>& samples, std::uint32_t width,
                                           std::uint32_t height, int bands);

// Encodes a grayscale image as PNG, optionally widened to 16 bits a sample.
std::vector<std::uint8_t> encode_png(const GrayImage& image, bool sixteen_bit = false);

}  // namespace media::ocr::testing
