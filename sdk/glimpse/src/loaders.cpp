#include "loaders.hpp"

#include <algorithm>

namespace glimpse::detail {
namespace {

std::uint64_t decoded_bytes(VipsImage* image) {
    const auto w = static_cast<std::uint64_t>(std::max(0, vips_image_get_width(image)));
    const auto h = static_cast<std::uint64_t>(std::max(0, vips_image_get_height(image)));
    const auto bands = static_cast<std::uint64_t>(std::max(0, vips_image_get_bands(image)));
    const auto sample = static_cast<std::uint64_t>(vips_format_sizeof(vips_image_get_format(image)));
    return w * h * bands * sample;  // each at most 2^31: no overflow before the product is checked
}

bool within_cap(VipsImage* image) {
    const std::uint64_t bytes = decoded_bytes(image);
    return bytes > 0 && bytes <= max_decoded_bytes;
}

// Fits a loaded picture into the square without ever enlarging it (upright by its orientation
// tag, as the thumbnailer does).
ImagePtr fit(ImagePtr loaded, std::uint32_t size, VipsSize mode) {
    if (!loaded) return nullptr;
    VipsImage* out = nullptr;
    if (vips_thumbnail_image(loaded.get(), &out, static_cast<int>(size), "height", static_cast<int>(size), "size",
                             mode, nullptr) != 0) {
        return nullptr;
    }
    return ImagePtr(out);
}

}  // namespace

ImagePtr fit_pdf_page(VipsSource* source, std::uint32_t size) {
    VipsImage* header = nullptr;
    if (vips_pdfload_source(source, &header, "page", 0, "n", 1, nullptr) != 0) return nullptr;
    ImagePtr page(header);  // only the page's size in points is read here
    const int longest = std::max(vips_image_get_width(page.get()), vips_image_get_height(page.get()));
    if (longest <= 0) return nullptr;
    const double scale = static_cast<double>(size) / longest;
    VipsImage* drawn = nullptr;
    if (vips_pdfload_source(source, &drawn, "page", 0, "n", 1, "scale", scale, "fail_on", VIPS_FAIL_ON_ERROR,
                            nullptr) != 0) {
        return nullptr;
    }
    // The page's size in points is a fraction; the fit settles the rounding.
    return fit(ImagePtr(drawn), size, VIPS_SIZE_DOWN);
}

ImagePtr fit_png(VipsSource* source, std::uint32_t size) {
    VipsImage* out = nullptr;
    if (vips_pngload_source(source, &out, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_ERROR,
                            nullptr) != 0) {
        return nullptr;
    }
    ImagePtr picture(out);
    if (!within_cap(picture.get())) return nullptr;
    // A PNG has no smaller size to decode at. Most of the way down it is averaged in whole
    // blocks, which is cheap; the finer reduction that follows works on what is left. (Left to
    // the thumbnailer alone, a large picture with alpha took about twice as long.)
    const int longest = std::max(vips_image_get_width(picture.get()), vips_image_get_height(picture.get()));
    const int factor = longest / (2 * static_cast<int>(size));
    if (factor >= 2) {
        VipsImage* small = nullptr;
        if (vips_shrink(picture.get(), &small, factor, factor, nullptr) != 0) return nullptr;
        picture.reset(small);
    }
    return fit(std::move(picture), size, VIPS_SIZE_DOWN);
}

ImagePtr fit_jpeg(VipsSource* source, std::uint32_t size) {
    VipsImage* out = nullptr;
    if (vips_jpegload_source(source, &out, "access", VIPS_ACCESS_SEQUENTIAL, nullptr) != 0) return nullptr;
    ImagePtr header(out);
    const int longest = std::max(vips_image_get_width(header.get()), vips_image_get_height(header.get()));
    int shrink = 1;
    while (shrink < 8 && longest / (shrink * 2) >= static_cast<int>(size)) shrink *= 2;
    header.reset();
    if (vips_jpegload_source(source, &out, "access", VIPS_ACCESS_SEQUENTIAL, "shrink", shrink, "fail_on",
                             VIPS_FAIL_ON_ERROR, nullptr) != 0) {
        return nullptr;
    }
    ImagePtr picture(out);
    if (!within_cap(picture.get())) return nullptr;
    return fit(std::move(picture), size, VIPS_SIZE_DOWN);
}

}  // namespace glimpse::detail
