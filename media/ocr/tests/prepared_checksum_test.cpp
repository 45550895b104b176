// The prepared page, pixel for pixel, as the first implementation made it. Any faster way of
// preparing a page must give these same bytes and angles; a changed checksum means the engine
// would read a different page.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "media/ocr/prepare.hpp"
#include "pagewell/testing/case_name.hpp"
#include "test_pages.hpp"

namespace media::ocr {
namespace {

// 64-bit FNV-1a: each byte is mixed in by xor before the multiplication, which wraps modulo 2^64.
// The result depends on the order of the bytes but knows nothing of the page's shape, so the test
// compares width and height separately.
std::uint64_t fnv1a(const PixelBuffer& pixels) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t v : pixels) {
        h ^= v;
        h *= 0x100000001b3ull;
    }
    return h;
}

const std::string tilted_text =
    "Several lines of text, tilted by two degrees, to be read back.\n"
    "The second line makes the rows worth straightening.\n"
    "A third one, for good measure, and a fourth after it.";

// Samples of `bands` bands in which every band sweeps its own way, so that many colours and
// alpha values occur.
std::vector<std::uint8_t> sweep(std::uint32_t w, std::uint32_t h, int bands) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(w) * h * bands);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // The casts keep the low eight bits. At x = 300, y = 2 the four samples are 44, 7, 78
            // and 46; the `x / 256` term makes the second one change along a row as well.
            const std::uint8_t s[4] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 3 + x / 256),
                                       static_cast<std::uint8_t>(x * 7 + y * 13),
                                       static_cast<std::uint8_t>(x ^ y)};
            // Takes the first `bands` samples, so a page with alpha has the same grey or colour
            // values as the page without it.
            out.insert(out.end(), s, s + bands);
        }
    }
    return out;
}

struct Case {
    const char* name;
    // Called inside the test, so pages are not drawn or encoded while the cases are being listed.
    std::function<std::expected<DecodedPage, PageDecodeError>()> page;
    std::optional<double> angle;
    std::uint64_t checksum;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PreparedChecksum : public ::testing::TestWithParam<Case> {};

// Size and angle are checked before the checksum, so a failure tells a page turned differently
// from one whose pixels alone differ.
TEST_P(PreparedChecksum, MatchesTheFirstImplementation) {
    auto page = GetParam().page();
    ASSERT_TRUE(page.has_value());
    auto prepared = prepare_for_ocr(*page);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->image.width, page->width());
    EXPECT_EQ(prepared->image.height, page->height());
    EXPECT_EQ(prepared->angle, GetParam().angle);
    const std::uint64_t sum = fnv1a(prepared->image.pixels);
    // The computed sum is printed in hexadecimal, the form in which the expected ones are written
    // below.
    EXPECT_EQ(sum, GetParam().checksum) << std::hex << "0x" << sum;
}

std::expected<DecodedPage, PageDecodeError> sweep_png(int bands) {
    return DecodedPage::from_encoded(testing::encode_bands_png(sweep(700, 500, bands), 700, 500, bands));
}

// Equal checksums are intended: adding alpha must not change the prepared page, and colour with
// alpha must give the same bytes from a PNG as from raw pixels. The angles have the opposite sign
// to the tilt the page was drawn with, as they are the turn that levels it.
INSTANTIATE_TEST_SUITE_P(
    Pages, PreparedChecksum,
    ::testing::Values(
        Case{"TiltedTextAsRgba",
             [] {
                 const auto p = testing::render_text_rgba(tilted_text, 300, 1400, 2.0);
                 return DecodedPage::from_rgba(p.rgba, p.width, p.height);
             },
             -2.0, 0xe686b222d8cf7e93},
        Case{"TiltedTextAsGreyPng",
             [] { return DecodedPage::from_encoded(testing::render_text_png(tilted_text, 300, 1400, -3.0)); },
             3.0, 0x66ea66f11c824c86},
        Case{"GreyPng", [] { return sweep_png(1); }, std::nullopt, 0xf68c43ffabdef0c5},
        Case{"GreyAlphaPng", [] { return sweep_png(2); }, std::nullopt, 0xf68c43ffabdef0c5},
        Case{"ColourPng", [] { return sweep_png(3); }, std::nullopt, 0x09af8e1d8d252ac2},
        Case{"ColourAlphaPng", [] { return sweep_png(4); }, std::nullopt, 0x09af8e1d8d252ac2},
        Case{"ColourAlphaPixels",
             [] { return DecodedPage::from_rgba(sweep(700, 500, 4), 700, 500); }, std::nullopt, 0x09af8e1d8d252ac2},
        Case{"SixteenBitGreyPng",
             [] {
                 // Covers the route that has both 16-bit samples and a turn; the sweeps above come
                 // out unturned.
                 return DecodedPage::from_encoded(testing::encode_png(testing::synthetic_lines(900, 700, 2.0), true));
             },
             -2.0, 0xf32cf37494b07e32}),
    pagewell::testing::CaseName{});

}  // namespace
}  // namespace media::ocr
