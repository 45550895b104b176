#pragma once

// Tilt estimate and rotation of a grayscale page.

#include <cstdint>
#include <optional>

#include "media/ocr/gray_image.hpp"

namespace media::ocr {

// Longer side of the reduced copy on which the tilt is estimated.
inline constexpr std::uint32_t analysis_longer_side = 1200;

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The size of the analysis copy: the page itself when its longer side is at most 1200.
Size analysis_size(std::uint32_t width, std::uint32_t height);

// The page reduced to analysis_size with a triangle filter (an unchanged copy when small enough).
GrayImage analysis_copy(const GrayImage& image);

// Otsu's threshold over the histogram of `image`; 127 when no split separates two classes.
std::uint8_t otsu_threshold(const GrayImage& image);

// Degrees to turn the page by (one of +-0.5 ... +-5.0), or none when it should stay as it is.
// Lines that fall towards the right give a negative angle.
std::optional<double> estimate_skew(const GrayImage& image);

// How well the dark pixels (<= threshold) pile into rows once turned by `degrees`.
std::uint64_t projection_score(const GrayImage& image, std::uint8_t threshold, double degrees);

// Turns `source` about (cx, cy); positive sines turn the content clockwise as displayed.
// Corners that the source does not cover are white.
GrayImage rotate_about_centre(const GrayImage& source, double cx, double cy, double cos_a, double sin_a);

std::uint8_t sample_bilinear(const GrayImage& image, double x, double y);

}  // namespace media::ocr
