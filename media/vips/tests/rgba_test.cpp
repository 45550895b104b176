/*
 * Runs small in-memory images through the RGBA conversion and compares the exact bytes that come
 * out, then checks that the library keeps no finished operation. The library has to be started
 * before an image is made, so every test asserts started() first, the parameterised ones in SetUp.
 * Because conversion is lazy, a correct as_rgba result alone proves little, and the tests go on to
 * compute the pixels with pixels_of.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/vips/rgba.hpp"
#include "media/vips/start.hpp"

namespace media::vips {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 2 x 1 image of `bands` 8-bit samples per pixel, the first pixel `first` and the second
// `second` in every band, read as `kind`.
ImagePtr two_pixels(int bands, std::uint8_t first, std::uint8_t second, VipsInterpretation kind) {
    Bytes samples;
    for (std::uint8_t value : {first, second}) samples.insert(samples.end(), static_cast<std::size_t>(bands), value);
    // The library takes its own copy, so the image stays valid after samples goes out of scope.
    ImagePtr image(vips_image_new_from_memory_copy(samples.data(), samples.size(), 2, 1, bands, VIPS_FORMAT_UCHAR));
    if (image) image->Type = kind;
    return image;
}

struct Layout {
    std::string name;
    int bands;
    VipsInterpretation kind;
    Bytes rgba;  // both pixels as the conversion must give them
};

class AsRgba : public testing::TestWithParam<Layout> {
protected:
    void SetUp() override { ASSERT_TRUE(started()); }
};

TEST_P(AsRgba, GivesFourStraightBytesAPixel) {
    const Layout& layout = GetParam();
    const ImagePtr image = two_pixels(layout.bands, 40, 200, layout.kind);
    ASSERT_TRUE(image);
    auto rgba = as_rgba(image.get());
    ASSERT_TRUE(rgba.has_value()) << take_error("no error text");
    EXPECT_EQ(vips_image_get_bands(rgba->get()), 4);
    // pixels_of gives an optional, and an empty one never equals the expected bytes, so a failed
    // computation fails here too.
    EXPECT_EQ(pixels_of(rgba->get()), layout.rgba);
}

// With alpha 40 the colour must still be 40; premultiplied bytes would show about 6 (40 * 40 /
// 255). In the two-band case the second band becomes the alpha and the first is repeated for red,
// green and blue.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AsRgba,
    testing::Values(Layout{"Grey", 1, VIPS_INTERPRETATION_B_W, {40, 40, 40, 255, 200, 200, 200, 255}},
                    Layout{"GreyWithAlpha", 2, VIPS_INTERPRETATION_B_W, {40, 40, 40, 40, 200, 200, 200, 200}},
                    Layout{"Colour", 3, VIPS_INTERPRETATION_sRGB, {40, 40, 40, 255, 200, 200, 200, 255}},
                    Layout{"ColourWithAlpha", 4, VIPS_INTERPRETATION_sRGB, {40, 40, 40, 40, 200, 200, 200, 200}},
                    Layout{"ExtraBandsDropped", 5, VIPS_INTERPRETATION_sRGB, {40, 40, 40, 40, 200, 200, 200, 200}}),
    [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

TEST(AsRgbaSamples, SixteenBitColourComesDownToEightBits) {
    ASSERT_TRUE(started());
    // Multiplying by 257 spreads 0 to 255 over the whole 16-bit range (255 * 257 = 65535), so 40
    // is stored as 10280 and has to come back as exactly 40.
    const std::vector<std::uint16_t> samples = {40 * 257, 120 * 257, 200 * 257};
    const ImagePtr image(vips_image_new_from_memory_copy(samples.data(), samples.size() * 2, 1, 1, 3, VIPS_FORMAT_USHORT));
    ASSERT_TRUE(image);
    image->Type = VIPS_INTERPRETATION_RGB16;
    auto rgba = as_rgba(image.get());
    ASSERT_TRUE(rgba.has_value()) << take_error("no error text");
    EXPECT_EQ(pixels_of(rgba->get()), (Bytes{40, 120, 200, 255}));
}

TEST(RgbaCopy, KeepsTheBytesAndOnlyThoseOfTheSize) {
    ASSERT_TRUE(started());
    const Bytes page = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99, 99};  // two spare bytes at the end
    ImagePtr image = rgba_copy(page, 3, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(vips_image_get_interpretation(image.get()), VIPS_INTERPRETATION_sRGB);
    auto rgba = as_rgba(image.get());
    ASSERT_TRUE(rgba.has_value());
    // A 3 x 1 image takes 3 * 1 * 4 = 12 bytes, so the two 99s must not appear.
    EXPECT_EQ(pixels_of(rgba->get()), Bytes(page.begin(), page.begin() + 12));
}

// A page-sized result kept by the library after its caller dropped it would sit in memory
// beside the pages the program holds itself.
TEST(Started, KeepsNoOperationOnceItsResultIsDropped) {
    ASSERT_TRUE(started());
    EXPECT_EQ(vips_cache_get_max(), 0);
    {
        const ImagePtr image = two_pixels(3, 40, 200, VIPS_INTERPRETATION_sRGB);
        ASSERT_TRUE(image);
        auto rgba = as_rgba(image.get());
        ASSERT_TRUE(rgba.has_value());
        EXPECT_TRUE(pixels_of(rgba->get()).has_value());
    }
    // The inner block has released every image by now, so an operation still counted here would be
    // held by the cache alone.
    EXPECT_EQ(vips_cache_get_size(), 0);
}

}  // namespace
}  // namespace media::vips
