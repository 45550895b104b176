#pragma once

// Pictures as the rest of the program holds them: rows of 8-bit RGBA in sRGB, four bytes a
// pixel, alpha straight. Every module that turns an image into such bytes, or such bytes into
// an image, goes through here so they all give the same pixels.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "media/vips/image.hpp"

namespace media::vips {

// The step of the conversion that failed; the library's error text is left pending.
enum class RgbaFailure {
    Colour,   // the image has no meaning in sRGB
    Samples,  // its samples could not be made 8-bit RGBA
};

// The image as 8-bit sRGB with exactly four bands: an opaque alpha where it had none, bands
// after the fourth dropped. Still lazy: the pixels are computed when they are written out.
std::expected<ImagePtr, RgbaFailure> as_rgba(VipsImage* image);

// The image's pixels computed and copied out, band-packed rows. None when they cannot be
// computed (a broken file shows here, since loading is lazy); the error text is left pending.
std::optional<std::vector<std::uint8_t>> pixels_of(VipsImage* image);

// An image of its own copy of the first `width` x `height` x 4 bytes of `rgba`, tagged sRGB.
// The caller has checked that the bytes are there and the sides are positive ints; null when
// the library cannot make it.
ImagePtr rgba_copy(std::span<const std::uint8_t> rgba, int width, int height);

}  // namespace media::vips
