// The grey page that preparation starts from, against the image library's own conversion of
// the same page, on every colour and every grey there is.
#include "contrasted_gray.hpp"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "media/ocr/prepare.hpp"
#include "pagewell/testing/case_name.hpp"
#include "test_pages.hpp"
#include "vips_support.hpp"

namespace media::ocr {
namespace {

using Image = media::vips::ImagePtr;

// The image an operation made, once it has run.
Image made(int rc, VipsImage* const& out) {
    if (rc != 0) throw std::runtime_error(vips_error_buffer());
    return Image(out);
}

// The library's conversion: for 8-bit RGB the Rec. 601 recombination rounded to the nearest
// level, for grey its own colour conversion, then the first band; raised by the contrast table.
std::vector<std::uint8_t> library_gray(VipsImage* in) {
    VipsImage* out = nullptr;
    Image grey;
    const int bands = vips_image_get_bands(in);
    if (bands >= 3) {
        Image weights(bands == 4 ? vips_image_new_matrixv(4, 1, 0.299, 0.587, 0.114, 0.0)
                                 : vips_image_new_matrixv(3, 1, 0.299, 0.587, 0.114));
        Image sum = made(vips_recomb(in, &out, weights.get(), nullptr), out);
        Image rounded = made(vips_round(sum.get(), &out, VIPS_OPERATION_ROUND_RINT, nullptr), out);
        grey = made(vips_cast_uchar(rounded.get(), &out, nullptr), out);
    } else {
        Image converted = made(vips_colourspace(in, &out, VIPS_INTERPRETATION_B_W, nullptr), out);
        grey = made(vips_extract_band(converted.get(), &out, 0, nullptr), out);
    }
    std::size_t size = 0;
    void* data = vips_image_write_to_memory(grey.get(), &size);
    if (data == nullptr) throw std::runtime_error(vips_error_buffer());
    std::vector<std::uint8_t> values(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    g_free(data);
    for (auto& v : values) v = raise_contrast(v);
    return values;
}

// A binary PNM file ("P5" grey, "P6" RGB): quick to make and to decode at 16 million pixels.
std::vector<std::uint8_t> pnm(const char* magic, const std::vector<std::uint8_t>& samples, std::uint32_t w,
                              std::uint32_t h) {
    const std::string header = std::string(magic) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

// Every 8-bit colour once, on a 4096 by 4096 page; with `alpha`, a fourth band that sweeps too.
std::vector<std::uint8_t> colour_cube(bool alpha) {
    std::vector<std::uint8_t> out;
    out.reserve(4096u * 4096u * (alpha ? 4 : 3));
    for (std::uint32_t y = 0; y < 4096; ++y) {
        for (std::uint32_t x = 0; x < 4096; ++x) {
            const auto r = static_cast<std::uint8_t>(x);
            const auto g = static_cast<std::uint8_t>(y);
            const auto b = static_cast<std::uint8_t>(x / 256 + 16 * (y / 256));
            out.insert(out.end(), {r, g, b});
            if (alpha) out.push_back(static_cast<std::uint8_t>(r ^ b));
        }
    }
    return out;
}

// Every grey, or with `alpha` every pair of grey and alpha, on a 256 by 256 page.
std::vector<std::uint8_t> grey_square(bool alpha) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < 256; ++y) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            out.push_back(static_cast<std::uint8_t>(x));
            if (alpha) out.push_back(static_cast<std::uint8_t>(y));
        }
    }
    return out;
}

struct Case {
    const char* name;
    std::function<std::expected<DecodedPage, PageDecodeError>()> page;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ContrastedGray : public ::testing::TestWithParam<Case> {};

TEST_P(ContrastedGray, GivesTheImageLibrarysGreyValues) {
    auto page = GetParam().page();
    ASSERT_TRUE(page.has_value());
    auto ours = detail::contrasted_gray(*page);
    ASSERT_TRUE(ours.has_value());
    ASSERT_EQ(ours->width, page->width());
    ASSERT_EQ(ours->height, page->height());
    const auto expected = library_gray(page->impl().image.get());
    ASSERT_EQ(ours->pixels.size(), expected.size());
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = ours->pixels.size(); i-- > 0;) {
        if (ours->pixels[i] != expected[i]) {
            ++differing;
            first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first at pixel " << first << ": " << int(ours->pixels[first]) << " instead of "
                             << int(expected[first]);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ContrastedGray,
    ::testing::Values(
        Case{"EveryColourAsPpm", [] { return DecodedPage::from_encoded(pnm("P6", colour_cube(false), 4096, 4096)); }},
        Case{"EveryColourWithAlphaAsPixels",
             [] { return DecodedPage::from_rgba(colour_cube(true), 4096, 4096); }},
        Case{"EveryColourWithAlphaAsPng",
             [] {
                 auto cube = colour_cube(true);
                 cube.resize(4096u * 64u * 4u);  // every red and green, a quarter of the blues
                 return DecodedPage::from_encoded(testing::encode_bands_png(cube, 4096, 64, 4));
             }},
        Case{"EveryGreyAsPgm", [] { return DecodedPage::from_encoded(pnm("P5", grey_square(false), 256, 256)); }},
        Case{"EveryGreyAsPng",
             [] { return DecodedPage::from_encoded(testing::encode_bands_png(grey_square(false), 256, 256, 1)); }},
        Case{"EveryGreyWithEveryAlphaAsPng",
             [] { return DecodedPage::from_encoded(testing::encode_bands_png(grey_square(true), 256, 256, 2)); }},
        Case{"SixteenBitGreyPng",
             [] {
                 return DecodedPage::from_encoded(testing::encode_png(testing::synthetic_lines(300, 200, 1.0), true));
             }}),
    pagewell::testing::CaseName{});

}  // namespace
}  // namespace media::ocr
