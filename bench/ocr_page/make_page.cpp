// ocr_bench_page OUT.png DPI DEGREES [WORDS]
// Draws an A4 page of running text in colour (dark blue on cream paper) at DPI, turned
// clockwise by DEGREES, and saves it as PNG: the input that ocr_page is measured on. WORDS
// keeps only that many words of the text (the engine's time grows with the words); without
// it the page is as full as the margins allow.
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "media/vips/image.hpp"
#include "media/vips/start.hpp"

namespace {

using Image = media::vips::ImagePtr;

const char* const paragraph =
    "The library opens at nine in the morning and closes at six in the evening. Visitors may borrow up to "
    "twelve books for three weeks, and renew them twice online or at the front desk. Quiet rooms on the "
    "second floor can be booked for study groups of four to eight people. Please return borrowed equipment "
    "such as laptops and headphones before closing time, so that the next visitor finds everything charged "
    "and ready to use. Children's story hours take place every Saturday at ten, and the reading club meets "
    "on the first Tuesday of each month to talk about a novel chosen by its members.\n";

int fail(const char* what) {
    std::fprintf(stderr, "ocr_bench_page: %s: %s\n", what, vips_error_buffer());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: ocr_bench_page OUT.png DPI DEGREES [WORDS]\n");
        return 2;
    }
    if (!media::vips::started()) return fail("start");
    const int dpi = std::atoi(argv[2]);
    const double degrees = std::atof(argv[3]);
    if (dpi < 72 || dpi > 1200) return fail("DPI must be 72 to 1200");
    const int width = static_cast<int>(std::lround(210.0 / 25.4 * dpi));
    const int height = static_cast<int>(std::lround(297.0 / 25.4 * dpi));
    const int margin = dpi;  // one inch

    std::string text;
    for (int i = 0; i < 9; ++i) text += paragraph;
    if (argc == 5) {
        const long words = std::atol(argv[4]);
        if (words < 1) return fail("WORDS must be at least 1");
        std::size_t end = 0;
        for (long w = 0; w < words && end != std::string::npos; ++w) end = text.find_first_of(" \n", end + 1);
        if (end != std::string::npos) text.resize(end);
    }
    VipsImage* out = nullptr;
    if (vips_text(&out, text.c_str(), "font", "DejaVu Sans 11", "fontfile",
                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "dpi", dpi, "width", width - 2 * margin,
                  "spacing", dpi / 12, nullptr) != 0) {
        return fail("text");
    }
    Image mask(out);
    // As much text as fits between the margins.
    const int text_h = std::min(vips_image_get_height(mask.get()), height - 2 * margin);
    if (vips_crop(mask.get(), &out, 0, 0, vips_image_get_width(mask.get()), text_h, nullptr) != 0) return fail("crop");
    Image cut(out);
    if (vips_embed(cut.get(), &out, margin, margin, width, height, nullptr) != 0) return fail("embed");
    Image placed(out);

    // Ink coverage 0..255 mixes paper and ink colour per band.
    double paper[3] = {250, 246, 232};
    const double ink[3] = {20, 30, 90};
    double scale[3], offset[3];
    for (int b = 0; b < 3; ++b) {
        scale[b] = (ink[b] - paper[b]) / 255.0;
        offset[b] = paper[b];
    }
    if (vips_linear(placed.get(), &out, scale, offset, 3, "uchar", TRUE, nullptr) != 0) return fail("colour");
    Image page(out);
    page->Type = VIPS_INTERPRETATION_sRGB;

    if (degrees != 0) {
        VipsArrayDouble* background = vips_array_double_new(paper, 3);
        const int rc = vips_rotate(page.get(), &out, degrees, "background", background, nullptr);
        vips_area_unref(VIPS_AREA(background));
        if (rc != 0) return fail("rotate");
        Image turned(out);
        // Back to exactly A4 around the centre; the turned corners fall outside.
        const int left = (vips_image_get_width(turned.get()) - width) / 2;
        const int top = (vips_image_get_height(turned.get()) - height) / 2;
        if (vips_crop(turned.get(), &out, left, top, width, height, nullptr) != 0) return fail("crop");
        Image a4(out);
        if (vips_cast_uchar(a4.get(), &out, nullptr) != 0) return fail("cast");
        page.reset(out);
        page->Type = VIPS_INTERPRETATION_sRGB;
    }
    if (vips_pngsave(page.get(), argv[1], nullptr) != 0) return fail("save");
    std::printf("%s: %d x %d\n", argv[1], vips_image_get_width(page.get()), vips_image_get_height(page.get()));
    return 0;
}
