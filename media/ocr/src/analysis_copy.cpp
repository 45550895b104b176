#include <algorithm>

#include "media/ocr/straighten.hpp"
#include "media/vips/rgba.hpp"
#include "media/vips/start.hpp"
#include "vips_support.hpp"

namespace media::ocr {
namespace {

// The reduction's own rounding of the output size may land one pixel off the exact size; the
// edge row or column is then repeated or dropped so the copy has exactly the size asked for.
detail::ImagePtr fit(detail::ImagePtr image, Size size) {
    const int w = vips_image_get_width(image.get());
    const int h = vips_image_get_height(image.get());
    const auto tw = static_cast<int>(size.width);
    const auto th = static_cast<int>(size.height);
    if (w == tw && h == th) return image;
    VipsImage* out = nullptr;
    if (vips_embed(image.get(), &out, 0, 0, tw, th, "extend", VIPS_EXTEND_COPY, nullptr) != 0) return nullptr;
    return detail::ImagePtr(out);
}

}  // namespace

GrayImage analysis_copy(const GrayImage& image) {
    const Size size = analysis_size(image.width, image.height);
    if (size.width == image.width && size.height == image.height) return image;
    if (size.width == 0 || size.height == 0 || !media::vips::started()) return GrayImage(size.width, size.height);

    // The source outlives every use of this view: the result is computed before returning.
    detail::ImagePtr view(vips_image_new_from_memory(image.pixels.data(), image.pixels.size(),
                                                     static_cast<int>(image.width),
                                                     static_cast<int>(image.height), 1, VIPS_FORMAT_UCHAR));
    GrayImage out(size.width, size.height);
    if (!view) return out;
    const double hshrink = static_cast<double>(image.width) / size.width;
    const double vshrink = static_cast<double>(image.height) / size.height;
    VipsImage* reduced = nullptr;
    if (vips_reduce(view.get(), &reduced, hshrink, vshrink, "kernel", VIPS_KERNEL_LINEAR, nullptr) != 0) {
        vips_error_clear();
        return out;
    }
    detail::ImagePtr fitted = fit(detail::ImagePtr(reduced), size);
    if (!fitted) {
        vips_error_clear();
        return out;
    }
    auto pixels = media::vips::pixels_of(fitted.get());
    if (!pixels) {
        vips_error_clear();
        return out;
    }
    if (pixels->size() == out.pixels.size()) std::copy(pixels->begin(), pixels->end(), out.pixels.begin());
    return out;
}

}  // namespace media::ocr
