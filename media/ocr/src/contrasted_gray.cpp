#include "contrasted_gray.hpp"

#include <algorithm>
#include <array>

#include "media/ocr/prepare.hpp"
#include "parallel.hpp"
#include "vips_support.hpp"

namespace media::ocr {
namespace {

using Table = std::array<std::uint8_t, 256>;

Table contrast_table() {
    Table table{};
    for (int v = 0; v < 256; ++v) {
        const float gain = (100.0f + 22.0f) / 100.0f;
        const float p = gain * gain;
        float out = ((static_cast<float>(v) / 255.0f - 0.5f) * p + 0.5f) * 255.0f;
        out = std::min(std::max(out, 0.0f), 255.0f);
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(out);
    }
    return table;
}

const Table& contrast() {
    static const Table table = contrast_table();
    return table;
}

// Rec. 601 luma weights, one product per sample value. A page's grey is
//   rint(float((0.299 R + 0.587 G) + 0.114 B))
// with each product and sum in doubles: the very numbers the image library's matrix
// recombination makes, then its float result rounded to the nearest level, ties to even.
struct LumaTables {
    std::array<double, 256> r, g, b;
};

const LumaTables& luma_tables() {
    static const LumaTables tables = [] {
        LumaTables t{};
        for (int v = 0; v < 256; ++v) {
            t.r[static_cast<std::size_t>(v)] = 0.299 * v;
            t.g[static_cast<std::size_t>(v)] = 0.587 * v;
            t.b[static_cast<std::size_t>(v)] = 0.114 * v;
        }
        return t;
    }();
    return tables;
}

// Nearest integer of 0 <= f < 2^23, ties to even, as rint gives it under the default rounding:
// adding 2^23 leaves no fraction bits, so the addition itself does the rounding.
inline int rint_small(float f) {
    constexpr float shift = 8388608.0f;
    return static_cast<int>((f + shift) - shift);
}

enum class Layout { Rgb, Gray, Other };

// The layouts whose samples are read here directly; every other one goes through the library.
Layout layout_of(VipsImage* image) {
    if (vips_image_get_format(image) != VIPS_FORMAT_UCHAR || image->Coding != VIPS_CODING_NONE) return Layout::Other;
    const VipsInterpretation type = vips_image_get_interpretation(image);
    const int bands = vips_image_get_bands(image);
    if ((bands == 3 || bands == 4) && (type == VIPS_INTERPRETATION_sRGB || type == VIPS_INTERPRETATION_RGB)) {
        return Layout::Rgb;
    }
    if ((bands == 1 || bands == 2) && type == VIPS_INTERPRETATION_B_W) return Layout::Gray;
    return Layout::Other;
}

OcrError image_error(const char* fallback) { return {OcrErrorKind::Image, detail::take_error(fallback), {}}; }

// Grey and contrast in one pass over the decoded rows, several rows at a time on each thread;
// an alpha band, if any, plays no part.
GrayImage convert_rows(const std::uint8_t* samples, std::uint32_t width, std::uint32_t height, int bands,
                       Layout layout) {
    GrayImage gray;
    gray.width = width;
    gray.height = height;
    gray.pixels.resize(static_cast<std::size_t>(width) * height);
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(bands);
    const auto step = static_cast<std::size_t>(bands);
    std::uint8_t* const out_pixels = gray.pixels.data();
    const Table& lift = contrast();
    const LumaTables& luma = luma_tables();
    detail::parallel_for(height, 16, [&](std::size_t row) {
        const std::uint8_t* in = samples + row * stride;
        std::uint8_t* out = out_pixels + row * width;
        if (layout == Layout::Gray) {
            for (std::uint32_t x = 0; x < width; ++x) out[x] = lift[in[x * step]];
            return;
        }
        for (std::uint32_t x = 0; x < width; ++x, in += step) {
            const double sum = (luma.r[in[0]] + luma.g[in[1]]) + luma.b[in[2]];
            out[x] = lift[static_cast<std::size_t>(std::min(rint_small(static_cast<float>(sum)), 255))];
        }
    });
    return gray;
}

// Any other layout (16-bit samples, CMYK, Lab, ...) through the library's own conversion to
// 8-bit grey, then the contrast table.
std::expected<GrayImage, OcrError> convert_by_library(const DecodedPage& page) {
    VipsImage* in = page.impl().image.get();
    VipsImage* converted = nullptr;
    detail::ImagePtr current;
    if (vips_colourspace(in, &converted, VIPS_INTERPRETATION_B_W, nullptr) == 0) {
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

namespace detail {

std::expected<GrayImage, OcrError> contrasted_gray(const DecodedPage& page) {
    const DecodedPage::Impl& impl = page.impl();
    const Layout layout = layout_of(impl.image.get());
    if (layout == Layout::Other || impl.samples == nullptr) return convert_by_library(page);
    return convert_rows(impl.samples, page.width(), page.height(), vips_image_get_bands(impl.image.get()), layout);
}

}  // namespace detail
}  // namespace media::ocr
