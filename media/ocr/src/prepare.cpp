#include "media/ocr/prepare.hpp"

#include <array>
#include <cmath>

#include "media/ocr/straighten.hpp"
#include "vips_support.hpp"

namespace media::ocr {
namespace {

constexpr double degrees_to_radians = 0.017453292519943295;

OcrError image_error(const char* fallback) { return {OcrErrorKind::Image, detail::take_error(fallback), {}}; }

std::array<std::uint8_t, 256> contrast_table() {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const float gain = (100.0f + 22.0f) / 100.0f;
        const float p = gain * gain;
        float out = ((static_cast<float>(v) / 255.0f - 0.5f) * p + 0.5f) * 255.0f;
        out = std::min(std::max(out, 0.0f), 255.0f);
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(out);
    }
    return table;
}

const std::array<std::uint8_t, 256>& contrast() {
    static const std::array<std::uint8_t, 256> table = contrast_table();
    return table;
}

bool is_rgb8(VipsImage* image) {
    const VipsInterpretation type = vips_image_get_interpretation(image);
    const int bands = vips_image_get_bands(image);
    return vips_image_get_format(image) == VIPS_FORMAT_UCHAR && (bands == 3 || bands == 4) &&
           (type == VIPS_INTERPRETATION_sRGB || type == VIPS_INTERPRETATION_RGB);
}

// Rec. 601 luma of 8-bit RGB, rounded to the nearest level; an alpha band gets weight 0. The
// library's general conversion goes through linear light in floats and back, which takes twice
// the processor time on a full page for a grey that differs by a few levels at most.
detail::ImagePtr luma_of_rgb8(VipsImage* in) {
    const int bands = vips_image_get_bands(in);
    detail::ImagePtr weights(bands == 4 ? vips_image_new_matrixv(4, 1, 0.299, 0.587, 0.114, 0.0)
                                        : vips_image_new_matrixv(3, 1, 0.299, 0.587, 0.114));
    if (!weights) return nullptr;
    VipsImage* out = nullptr;
    if (vips_recomb(in, &out, weights.get(), nullptr) != 0) return nullptr;
    detail::ImagePtr sum(out);
    // Round, then cast: the cast alone would truncate.
    if (vips_round(sum.get(), &out, VIPS_OPERATION_ROUND_RINT, nullptr) != 0) return nullptr;
    detail::ImagePtr rounded(out);
    if (vips_cast_uchar(rounded.get(), &out, nullptr) != 0) return nullptr;
    return detail::ImagePtr(out);
}

// 8-bit luminance of any decoded page, by the image library, with the contrast table applied
// in the same pass.
std::expected<GrayImage, OcrError> to_contrasted_gray(const DecodedPage& page) {
    VipsImage* in = page.impl().image.get();
    VipsImage* converted = nullptr;
    detail::ImagePtr current;
    if (is_rgb8(in)) {
        current = luma_of_rgb8(in);
        if (!current) return std::unexpected(image_error("unreadable page"));
    } else if (vips_colourspace(in, &converted, VIPS_INTERPRETATION_B_W, nullptr) == 0) {
        current.reset(converted);
    } else {
        // A layout without a colour meaning (say two unnamed bands): its first band is the grey.
        vips_error_clear();
        VipsImage* band = nullptr;
        if (vips_extract_band(in, &band, 0, nullptr) != 0) return std::unexpected(image_error("unreadable page"));
        current.reset(band);
    }
    if (vips_image_get_bands(current.get()) > 1) {
        VipsImage* band = nullptr;  // the alpha band, if any, is left behind
        if (vips_extract_band(current.get(), &band, 0, nullptr) != 0) {
            return std::unexpected(image_error("unreadable page"));
        }
        current.reset(band);
    }
    if (vips_image_get_format(current.get()) != VIPS_FORMAT_UCHAR) {
        VipsImage* cast = nullptr;
        if (vips_cast_uchar(current.get(), &cast, nullptr) != 0) {
            return std::unexpected(image_error("unreadable page"));
        }
        current.reset(cast);
    }
    detail::ImagePtr lut(vips_image_new_from_memory_copy(contrast().data(), 256, 256, 1, 1, VIPS_FORMAT_UCHAR));
    if (!lut) return std::unexpected(image_error("unreadable page"));
    VipsImage* mapped = nullptr;
    if (vips_maplut(current.get(), &mapped, lut.get(), nullptr) != 0) {
        return std::unexpected(image_error("unreadable page"));
    }
    current.reset(mapped);

    GrayImage gray;
    gray.width = page.width();
    gray.height = page.height();
    gray.pixels.resize(static_cast<std::size_t>(gray.width) * gray.height);
    // Rendered straight into our own buffer, as the library's write-to-memory does into its own.
    detail::ImagePtr target(vips_image_new_from_memory(gray.pixels.data(), gray.pixels.size(),
                                                       static_cast<int>(gray.width), static_cast<int>(gray.height),
                                                       1, VIPS_FORMAT_UCHAR));
    if (!target || vips_image_get_width(current.get()) != static_cast<int>(gray.width) ||
        vips_image_get_height(current.get()) != static_cast<int>(gray.height)) {
        return std::unexpected(image_error("unexpected grayscale size"));
    }
    if (vips_image_write(current.get(), target.get()) != 0) {
        return std::unexpected(image_error("the page pixels could not be read"));
    }
    return gray;
}

}  // namespace

std::uint8_t raise_contrast(std::uint8_t value) { return contrast()[value]; }

std::expected<PreparedPage, OcrError> prepare_for_ocr(const DecodedPage& page) {
    if (!within_size_limits(page.width(), page.height())) {
        return std::unexpected(OcrError{OcrErrorKind::ImageTooLarge, {}, {}});
    }
    auto gray = to_contrasted_gray(page);
    if (!gray) return std::unexpected(gray.error());

    PreparedPage prepared;
    const auto angle = estimate_skew(*gray);
    if (angle && std::abs(*angle) >= 0.4) {
        const double radians = *angle * degrees_to_radians;
        const double cx = (static_cast<double>(gray->width) - 1) * 0.5;
        const double cy = (static_cast<double>(gray->height) - 1) * 0.5;
        prepared.image = rotate_about_centre(*gray, cx, cy, std::cos(radians), std::sin(radians));
        prepared.angle = *angle;
    } else {
        prepared.image = std::move(*gray);
    }
    return prepared;
}

}  // namespace media::ocr
