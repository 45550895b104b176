/*
 * Draws pages for the OCR tests and hands them out as PNG bytes, RGBA pixels or a gray image. Text
 * pages come from one libvips pipeline in render, whose result is then either saved as PNG or
 * widened to four bands; the bar pages are computed pixel by pixel without libvips. The encoders
 * wrap the caller's samples in an image and save that. Each path into libvips first makes sure it
 * has started, and a failed start or operation checked here is thrown as a runtime_error, so a
 * broken setup stops the test instead of yielding a wrong page.
 */
#include "test_pages.hpp"

#include <vips/vips.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include "media/vips/image.hpp"
#include "media/vips/start.hpp"

namespace media::ocr::testing {
namespace {

using Image = media::vips::ImagePtr;

void ensure_started() {
    if (!media::vips::started()) throw std::runtime_error("vips did not start");
}

// Takes the output's address: the call that fills it must run before it is read.
Image check(int rc, VipsImage** out) {
    // On failure the output pointer is not read at all; the text of the error comes from the
    // library's own buffer.
    if (rc != 0) throw std::runtime_error(vips_error_buffer());
    return Image(*out);
}

// Text becomes a mask, then ink on white, then a page with margins, and last a turned page. The
// single `out` is reused throughout, which works because check puts each result into its own Image
// before the next call overwrites the pointer.
Image render(const std::string& text, int dpi, int width, double degrees) {
    ensure_started();
    VipsImage* out = nullptr;
    // The font file is named once per process: the library remembers a named file under the
    // text of the call that named it, which is gone once that call's operation is freed, and a
    // later call naming a file again would read the freed text. Once added, the font stays.
    static std::atomic<bool> font_named{false};
    // The exchange lets exactly one caller see false, even when threads race, so only that call
    // names the file.
    const char* fontfile = font_named.exchange(true) ? nullptr : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    Image mask = check(fontfile != nullptr
                           ? vips_text(&out, text.c_str(), "font", "DejaVu Sans 11", "fontfile", fontfile, "dpi", dpi,
                                       "width", width, "spacing", dpi / 5, nullptr)
                           : vips_text(&out, text.c_str(), "font", "DejaVu Sans 11", "dpi", dpi, "width", width,
                                       "spacing", dpi / 5, nullptr),
                       &out);
    // vips_text gives a mask with bright letters on 0; inverting it makes the letters dark and the
    // ground 255.
    Image ink = check(vips_invert(mask.get(), &out, nullptr), &out);
    Image gray = check(vips_cast_uchar(ink.get(), &out, nullptr), &out);
    // At 300 dpi the margin is 100 pixels, so the page is 200 wider and higher than the text, with
    // the text placed at (100, 100).
    const int margin = dpi / 3;
    Image page = check(vips_embed(gray.get(), &out, margin, margin, vips_image_get_width(gray.get()) + 2 * margin,
                                  vips_image_get_height(gray.get()) + 2 * margin, "extend", VIPS_EXTEND_WHITE,
                                  nullptr), &out);
    // An upright page skips the rotation, so its pixels are not resampled and its size stays as
    // embedded.
    if (degrees == 0) return page;
    // Rotation uncovers corners, which would be black by default. One value is enough because the
    // page has one band.
    VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
    const int rc = vips_rotate(page.get(), &out, degrees, "background", white, nullptr);
    // Released before the return code is checked, since check may throw and the array would then
    // leak.
    vips_area_unref(VIPS_AREA(white));
    Image turned = check(rc, &out);
    return check(vips_cast_uchar(turned.get(), &out, nullptr), &out);
}

// libvips computes lazily, so the pixels of the whole pipeline may be produced only during this
// save, and errors from earlier steps can surface here. The library allocates the buffer, which is
// why it is copied and then given back with g_free.
std::vector<std::uint8_t> png_of(VipsImage* image) {
    void* buf = nullptr;
    std::size_t size = 0;
    if (vips_pngsave_buffer(image, &buf, &size, nullptr) != 0) throw std::runtime_error(vips_error_buffer());
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buf), static_cast<std::uint8_t*>(buf) + size);
    g_free(buf);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> render_text_png(const std::string& text, int dpi, int width, double degrees) {
    Image page = render(text, dpi, width, degrees);
    return png_of(page.get());
}

RgbaPage render_text_rgba(const std::string& text, int dpi, int width, double degrees) {
    Image page = render(text, dpi, width, degrees);
    VipsImage* out = nullptr;
    // The same gray band three times gives equal red, green and blue; the page keeps its own
    // reference meanwhile.
    VipsImage* bands[3] = {page.get(), page.get(), page.get()};
    Image rgb = check(vips_bandjoin(bands, &out, 3, nullptr), &out);
    // Only the label changes, not the pixels: the joined bands are to be read as colour.
    rgb->Type = VIPS_INTERPRETATION_sRGB;
    // The constant fourth band is alpha at 255, so each pixel is opaque and takes four bytes.
    Image rgba = check(vips_bandjoin_const1(rgb.get(), &out, 255.0, nullptr), &out);
    RgbaPage result;
    result.width = static_cast<std::uint32_t>(vips_image_get_width(rgba.get()));
    result.height = static_cast<std::uint32_t>(vips_image_get_height(rgba.get()));
    std::size_t size = 0;
    void* data = vips_image_write_to_memory(rgba.get(), &size);
    result.rgba.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    g_free(data);
    return result;
}

// Bars 9 rows thick start every 28 rows, with an eighth of the height and a tenth of the width
// left free at the edges before tilting. For a height of 800 the bars start at 100, 128 and so on
// up to 660.
GrayImage synthetic_lines(std::uint32_t width, std::uint32_t height, double degrees) {
    GrayImage image(width, height, 250);
    const double slope = std::tan(degrees * M_PI / 180.0);
    const double cx = width / 2.0;
    for (std::uint32_t base = height / 8; base + 12 < height - height / 8; base += 28) {
        for (std::uint32_t x = width / 10; x < width - width / 10; ++x) {
            // Columns are grouped in cells of 23 and each fifth cell stays blank: columns 92 to
            // 114 are a gap, followed by 92 inked columns.
            if ((x / 23) % 5 == 4) continue;  // gaps between "words"
            for (int t = 0; t < 9; ++t) {
                // The tilt pivots on the middle column, which stays in place. At 5 degrees a
                // column 400 to the right of it lies about 35 rows lower.
                const double y = base + t + slope * (x - cx);
                // A steep tilt can push a bar past the top or bottom. The test is made on the
                // double, because a negative value must not reach the unsigned cast.
                if (y < 0 || y >= height) continue;
                image.at(x, static_cast<std::uint32_t>(y)) = 20;
            }
        }
    }
    return image;
}

std::vector<std::uint8_t> encode_rgb_png(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height) {
    return encode_bands_png(rgb, width, height, 3);
}

std::vector<std::uint8_t> encode_bands_png(const std::vector<std::uint8_t>& samples, std::uint32_t width,
                                           std::uint32_t height, int bands) {
    ensure_started();
    // The samples are copied, so the image does not depend on the caller's vector.
    Image view(vips_image_new_from_memory_copy(samples.data(), samples.size(), static_cast<int>(width),
                                               static_cast<int>(height), bands, VIPS_FORMAT_UCHAR));
    // One or two bands are labelled as gray and more as colour, so the saver reads a second or
    // fourth band as alpha.
    view->Type = bands <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    return png_of(view.get());
}

std::vector<std::uint8_t> encode_png(const GrayImage& image, bool sixteen_bit) {
    ensure_started();
    Image view(vips_image_new_from_memory_copy(image.pixels.data(), image.pixels.size(),
                                               static_cast<int>(image.width), static_cast<int>(image.height), 1,
                                               VIPS_FORMAT_UCHAR));
    view->Type = VIPS_INTERPRETATION_B_W;
    if (!sixteen_bit) return png_of(view.get());
    VipsImage* out = nullptr;
    // 257 maps the 8-bit range exactly onto the 16-bit one: 255 becomes 65535 and 128 becomes
    // 32896, the same byte in both halves. The result is floating point, hence the cast that
    // follows.
    Image wide = check(vips_linear1(view.get(), &out, 257.0, 0.0, nullptr), &out);
    Image cast = check(vips_cast_ushort(wide.get(), &out, nullptr), &out);
    cast->Type = VIPS_INTERPRETATION_GREY16;
    void* buf = nullptr;
    std::size_t size = 0;
    if (vips_pngsave_buffer(cast.get(), &buf, &size, "bitdepth", 16, nullptr) != 0) {
        throw std::runtime_error(vips_error_buffer());
    }
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buf), static_cast<std::uint8_t*>(buf) + size);
    g_free(buf);
    return bytes;
}

}  // namespace media::ocr::testing
