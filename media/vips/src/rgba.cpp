/*
 * Converts between libvips images and plain RGBA bytes. as_rgba chains colour conversion, cast and
 * band adjustment, with apply swapping in the result of each later step; pixels_of then runs that
 * lazy chain, and rgba_copy goes the other way.
 */
#include "media/vips/rgba.hpp"

namespace media::vips {
namespace {

// Replaces `current` by what `step` made of it; false (and `current` unchanged) on failure.
template <typename Step>
bool apply(ImagePtr& current, Step step) {
    VipsImage* out = nullptr;
    if (step(current.get(), &out) != 0) return false;
    // The new image holds its own reference to its input, so the chain stays whole when ours is
    // dropped.
    current.reset(out);
    return true;
}

}  // namespace

std::expected<ImagePtr, RgbaFailure> as_rgba(VipsImage* image) {
    VipsImage* srgb = nullptr;
    if (vips_colourspace(image, &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
        return std::unexpected(RgbaFailure::Colour);
    }
    ImagePtr current(srgb);
    // The cast comes before the alpha is added, so that 255 means opaque.
    if (vips_image_get_format(current.get()) != VIPS_FORMAT_UCHAR &&
        !apply(current, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); })) {
        return std::unexpected(RgbaFailure::Samples);
    }
    const int bands = vips_image_get_bands(current.get());
    if (bands == 3) {
        if (!apply(current, [](VipsImage* in, VipsImage** out) { return vips_bandjoin_const1(in, out, 255.0, nullptr); })) {
            return std::unexpected(RgbaFailure::Samples);
        }
    } else if (bands > 4) {
        if (!apply(current, [](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 4, nullptr); })) {
            return std::unexpected(RgbaFailure::Samples);
        }
    } else if (bands != 4) {
        return std::unexpected(RgbaFailure::Samples);
    }
    return current;
}

std::optional<std::vector<std::uint8_t>> pixels_of(VipsImage* image) {
    std::size_t size = 0;
    // The library allocates this buffer with GLib, so GPtr has to free it after the copy.
    handles::GPtr<std::uint8_t> data(static_cast<std::uint8_t*>(vips_image_write_to_memory(image, &size)));
    if (!data) return std::nullopt;
    return std::vector<std::uint8_t>(data.get(), data.get() + size);
}

ImagePtr rgba_copy(std::span<const std::uint8_t> rgba, int width, int height) {
    // Widened before multiplying, so large sides do not overflow int.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    ImagePtr image(vips_image_new_from_memory_copy(rgba.data(), bytes, width, height, 4, VIPS_FORMAT_UCHAR));
    // Raw bytes carry no colour meaning; as_rgba needs this tag to convert from the right space.
    if (image) image->Type = VIPS_INTERPRETATION_sRGB;
    return image;
}

}  // namespace media::vips
