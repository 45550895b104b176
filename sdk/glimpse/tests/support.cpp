#include "support.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "media/vips/image.hpp"
#include "media/vips/start.hpp"
#include "pagewell/testing/one_page_pdf.hpp"

namespace glimpse::testing {

namespace {

using Image = media::vips::ImagePtr;

// Takes the output's address: the call that fills it must run before it is read.
Image check(int rc, VipsImage** out) {
    if (rc != 0) throw std::runtime_error(vips_error_buffer());
    return Image(*out);
}

}  // namespace

std::vector<std::uint8_t> picture_file(int width, int height, const std::string& suffix, int bands) {
    if (!media::vips::started()) throw std::runtime_error("vips did not start");
    VipsImage* out = nullptr;
    // White, with a dark square in the top-left quarter so that orientation shows.
    const bool alpha = bands == 2 || bands == 4;
    const int colours = alpha ? bands - 1 : bands;
    Image black = check(vips_black(&out, width, height, "bands", colours, nullptr), &out);
    Image white = check(vips_invert(black.get(), &out, nullptr), &out);
    Image square = check(vips_black(&out, std::max(1, width / 2), std::max(1, height / 2), "bands", colours, nullptr), &out);
    Image both = check(vips_insert(white.get(), square.get(), &out, 0, 0, nullptr), &out);
    Image pixels = check(vips_cast_uchar(both.get(), &out, nullptr), &out);
    if (alpha) pixels = check(vips_bandjoin_const1(pixels.get(), &out, 255.0, nullptr), &out);  // opaque
    pixels->Type = bands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W;
    if (suffix.find("bitdepth=16") != std::string::npos) {
        // Really 16 bits a sample, not 8-bit values stored wide.
        Image wide = check(vips_linear1(pixels.get(), &out, 257.0, 0.0, nullptr), &out);
        pixels = check(vips_cast_ushort(wide.get(), &out, nullptr), &out);
        pixels->Type = bands >= 3 ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_GREY16;
    }
    void* buf = nullptr;
    std::size_t size = 0;
    if (vips_image_write_to_buffer(pixels.get(), suffix.c_str(), &buf, &size, nullptr) != 0) {
        throw std::runtime_error(vips_error_buffer());
    }
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buf), static_cast<std::uint8_t*>(buf) + size);
    g_free(buf);
    return bytes;
}

std::vector<std::uint8_t> pdf_file(int width, int height) {
    const std::string content = "0 g 0 " + std::to_string(height / 2) + " " + std::to_string(width / 2) + " " +
                                std::to_string(height / 2) + " re f\n";
    const std::string pdf = pagewell::testing::one_page_pdf(width, height, content);
    return {pdf.begin(), pdf.end()};
}

std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height) {
    // Take a real 1x1 PNG and rewrite the size in its header; the checksum is put right so the
    // header itself is accepted.
    auto png = picture_file(1, 1, ".png");
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

}  // namespace glimpse::testing
