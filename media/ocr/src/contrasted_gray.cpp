#include "contrasted_gray.hpp"

#include <algorithm>
#include <array>
#include <memory>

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

// The image library's grey of 8-bit RGB is its Rec. 601 matrix product in doubles,
//   (0.299 R + 0.587 G) + 0.114 B,
// stored as a float and rounded to the nearest level, ties to even. Every such sum lies within
// 1e-12 of v / 1000 with the integer v = 299 R + 587 G + 114 B. Where v / 1000 is not halfway
// between two levels it is at least 0.001 from halfway, far more than the float's rounding can
// move it; where it is halfway, the float is exactly that half. So the grey is v / 1000 rounded
// half to even, and the whole conversion, contrast included, is a table on v.
struct LumaTables {
    static constexpr std::uint32_t largest = 255000;  // v of white
    std::array<std::uint32_t, 256> r, g, b;           // 299 R, 587 G, 114 B
    std::array<std::uint8_t, largest + 1> lifted;     // contrast-raised grey of each v
};

const LumaTables& luma_tables() {
    static const std::unique_ptr<const LumaTables> tables = [] {
        auto t = std::make_unique<LumaTables>();
        for (std::uint32_t v = 0; v < 256; ++v) {
            t->r[v] = 299 * v;
            t->g[v] = 587 * v;
            t->b[v] = 114 * v;
        }
        const Table& lift = contrast();
        for (std::uint32_t v = 0; v <= LumaTables::largest; ++v) {
            const std::uint32_t level = v / 1000;
            const std::uint32_t rest = v % 1000;
            const std::uint32_t rounded = rest > 500 || (rest == 500 && level % 2 == 1) ? level + 1 : level;
            t->lifted[v] = lift[rounded];
        }
        return t;
    }();
    return *tables;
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

// One row of 8-bit RGB or RGBA samples to contrasted grey. Everything is passed in by value and
// restrict-qualified: the byte stores could otherwise alias the tables and the loop bounds,
// which would then be fetched again for every pixel.
void rgb_row(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::uint32_t width,
             std::size_t step, const LumaTables& luma) {
    const std::uint32_t* __restrict r = luma.r.data();
    const std::uint32_t* __restrict g = luma.g.data();
    const std::uint32_t* __restrict b = luma.b.data();
    const std::uint8_t* __restrict lifted = luma.lifted.data();
    for (std::uint32_t x = 0; x < width; ++x, in += step) out[x] = lifted[r[in[0]] + g[in[1]] + b[in[2]]];
}

void gray_row(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::uint32_t width,
              std::size_t step, const std::uint8_t* __restrict lift) {
    for (std::uint32_t x = 0; x < width; ++x, in += step) out[x] = lift[in[0]];
}

// Grey and contrast in one pass over the decoded rows, a band of rows on each thread; an alpha
// band, if any, plays no part.
GrayImage convert_rows(const std::uint8_t* samples, std::uint32_t width, std::uint32_t height, int bands,
                       Layout layout) {
    GrayImage gray;
    gray.width = width;
    gray.height = height;
    gray.pixels.resize(static_cast<std::size_t>(width) * height);
    const auto step = static_cast<std::size_t>(bands);
    const std::size_t stride = static_cast<std::size_t>(width) * step;
    std::uint8_t* const out = gray.pixels.data();
    const std::uint8_t* const lift = contrast().data();
    const LumaTables& luma = luma_tables();
    detail::parallel_for(height, 16, [=, &luma](std::size_t row) {
        if (layout == Layout::Gray) {
            gray_row(samples + row * stride, out + row * width, width, step, lift);
        } else {
            rgb_row(samples + row * stride, out + row * width, width, step, luma);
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
