/*
 * Checks the way from pixels or an encoded file to the grey, contrast-raised and straightened page
 * that recognition reads. Pages enter through DecodedPage::from_rgba or from_encoded, go through
 * prepare_for_ocr, and are compared by size, angle and pixel value. The contrast curve is pinned
 * first, because later tests call raise_contrast to work out the pixels they expect. Size is
 * limited in two places: from_encoded refuses by the header, while raw pixels are accepted by
 * from_rgba and refused by prepare_for_ocr.
 */
#include "media/ocr/prepare.hpp"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstring>

#include "media/ocr/straighten.hpp"
#include "test_pages.hpp"

namespace media::ocr {
namespace {

// The values sit where clamping starts and ends and where truncating differs from rounding. Level
// 42 gives 0.24 and becomes 0, 43 gives 1.73 and becomes 1, 213 gives 254.76 and becomes 254, and
// 214 passes 255 and is clamped.
TEST(RaiseContrast, AnchorValues) {
    struct Case {
        int in, out;
    };
    // ((v / 255 - 0.5) * 1.4884 + 0.5) * 255, clamped, truncated.
    const std::vector<Case> cases = {{0, 0},     {41, 0},    {42, 0},    {43, 1},    {127, 126},
                                     {128, 128}, {213, 254}, {214, 255}, {255, 255}};
    for (const auto& c : cases) EXPECT_EQ(raise_contrast(static_cast<std::uint8_t>(c.in)), c.out) << c.in;
}

// Two limits hold together: no side above 10000 and no more than 60 million pixels. 10000 x 6000
// is exactly 60,000,000 and passes, 10000 x 6001 is 60,010,000 and fails, and 10001 x 10 fails by
// its side although it has few pixels.
TEST(SizeLimits, Boundaries) {
    EXPECT_TRUE(within_size_limits(10000, 6000));
    EXPECT_TRUE(within_size_limits(6000, 10000));
    EXPECT_FALSE(within_size_limits(10000, 6001));
    EXPECT_FALSE(within_size_limits(10001, 10));
    EXPECT_FALSE(within_size_limits(10, 10001));
    // The product must be formed in 64 bits, where it just fits. In 32 bits it would wrap to 1 and
    // look like a tiny page.
    EXPECT_FALSE(within_size_limits(0xFFFFFFFFull, 0xFFFFFFFFull));
}

TEST(PrepareForOcr, RefusesPagesBeyondTheLimits) {
    std::vector<std::uint8_t> rgba(10001 * 10 * 4, 255);
    // Raw pixels are taken whatever their size as long as the bytes are there, so the limit has to
    // be met again in the preparing step.
    auto page = DecodedPage::from_rgba(rgba, 10001, 10);
    ASSERT_TRUE(page.has_value());
    auto prepared = prepare_for_ocr(*page);
    ASSERT_FALSE(prepared.has_value());
    EXPECT_EQ(prepared.error().kind, OcrErrorKind::ImageTooLarge);
}

// Both limits are touched exactly, and the page comes in as a PNG, so the header check in
// from_encoded has to let it through too. A missing angle, rather than 0, means that the page was
// not turned.
TEST(PrepareForOcr, AcceptsTheLargestPageAndLeavesABlankOneUnturned) {
    auto page = DecodedPage::from_encoded(testing::encode_png(GrayImage(10000, 6000, 255)));
    ASSERT_TRUE(page.has_value());
    auto prepared = prepare_for_ocr(*page);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->angle, std::nullopt);
    EXPECT_EQ(prepared->image.width, 10000u);
    EXPECT_EQ(prepared->image.height, 6000u);
}

TEST(PrepareForOcr, StraightensATiltedPage) {
    // Lines falling to the right by 3 degrees are turned by -3 and come out level.
    const GrayImage tilted = testing::synthetic_lines(1500, 1100, 3.0);
    // The same page in 8 and 16 bits per sample must lead to the same angle and size.
    for (bool sixteen : {false, true}) {
        auto page = DecodedPage::from_encoded(testing::encode_png(tilted, sixteen));
        ASSERT_TRUE(page.has_value());
        auto prepared = prepare_for_ocr(*page);
        ASSERT_TRUE(prepared.has_value());
        // Compared without tolerance: the estimate is one of a fixed set of steps, as the tilts
        // tried in straighten_test.cpp show, and 3.0 is exact in binary.
        EXPECT_EQ(prepared->angle, -3.0);
        EXPECT_EQ(prepared->image.width, 1500u);
        EXPECT_EQ(prepared->image.height, 1100u);
        // After the turn this corner maps to a point outside the source, so it must be filled with
        // white paper rather than with ink or a stretched edge.
        EXPECT_EQ(prepared->image.at(0, 0), 255) << "uncovered corner";
        EXPECT_EQ(estimate_skew(prepared->image), std::nullopt) << "level after straightening";
    }
    auto level = DecodedPage::from_encoded(testing::encode_png(testing::synthetic_lines(1500, 1100, 0)));
    ASSERT_TRUE(level.has_value());
    auto unturned = prepare_for_ocr(*level);
    ASSERT_TRUE(unturned.has_value());
    EXPECT_EQ(unturned->angle, std::nullopt);
    EXPECT_EQ(unturned->image.at(750, 1099), raise_contrast(250)) << "contrast applied, nothing moved";
}

TEST(PrepareForOcr, RgbaPixelsBecomeLuminance) {
    // Four grey pixels, the third with alpha 0. Had it been blended over white or black it would
    // come out as 255 or 0; it stays 128. The last one, 200, becomes 235 by the contrast curve.
    std::vector<std::uint8_t> rgba = {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 0, 200, 200, 200, 255};
    auto page = DecodedPage::from_rgba(rgba, 2, 2);
    ASSERT_TRUE(page.has_value());
    auto prepared = prepare_for_ocr(*page);
    ASSERT_TRUE(prepared.has_value());
    const auto& pixels = prepared->image.pixels;
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin(), pixels.end()),
              (std::vector<std::uint8_t>{255, 0, 128, raise_contrast(200)}))
        << "alpha plays no part";
}

TEST(PrepareForOcr, ColourPixelsBecomeRoundedRec601Luma) {
    struct Case {
        std::uint8_t r, g, b;
        std::uint8_t luma;  // 0.299 R + 0.587 G + 0.114 B, to the nearest level
    };
    // Several sums tell rounding from truncating: pure green gives 149.685 and must become 150,
    // (100, 100, 255) gives 117.67 and must become 118, while (128, 64, 32) gives 79.488 and stays
    // 79.
    const std::vector<Case> cases = {{255, 0, 0, 76},     {0, 255, 0, 150},    {100, 100, 255, 118},
                                     {10, 200, 30, 124},  {128, 64, 32, 79},   {255, 255, 255, 255},
                                     {0, 0, 0, 0},        {1, 1, 1, 1},        {130, 130, 130, 130}};
    std::vector<std::uint8_t> rgb, rgba;
    for (const auto& c : cases) {
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
        rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
    }
    // One pixel for each case in a single row. A page nine pixels wide is below the smallest that
    // the skew search analyses, so nothing is turned and pixel i still belongs to case i.
    const auto n = static_cast<std::uint32_t>(cases.size());
    auto from_rgb = DecodedPage::from_encoded(testing::encode_rgb_png(rgb, n, 1));
    auto from_rgba = DecodedPage::from_rgba(rgba, n, 1);
    ASSERT_TRUE(from_rgb.has_value());
    ASSERT_TRUE(from_rgba.has_value());
    for (const DecodedPage* page : {&*from_rgb, &*from_rgba}) {
        auto prepared = prepare_for_ocr(*page);
        ASSERT_TRUE(prepared.has_value());
        ASSERT_EQ(prepared->image.pixels.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // The curve's slope of 1.4884 is above 1, so between its two clamped ends neighbouring
            // levels stay apart, and a luma that is off by one shows in the result.
            EXPECT_EQ(prepared->image.pixels[i], raise_contrast(cases[i].luma))
                << int(cases[i].r) << "," << int(cases[i].g) << "," << int(cases[i].b);
        }
    }
}

// The image library splits its work over a thread pool; how many threads it has must not change
// a single pixel of the prepared page.
TEST(PrepareForOcr, SameResultWhateverTheImageLibrarysThreadCount) {
    const auto rgba = testing::render_text_rgba("Several lines of text, tilted by two degrees, to be read back.\n"
                                                "The second line makes the rows worth straightening.\n"
                                                "A third one, for good measure.",
                                                300, 1400, 2.0);
    auto page = DecodedPage::from_rgba(rgba.rgba, rgba.width, rgba.height);
    ASSERT_TRUE(page.has_value());
    // The thread count belongs to the whole process. It is put back before the first assertion on
    // the results, because a failing ASSERT leaves the test at once and later tests would run with
    // the changed number.
    const int threads = vips_concurrency_get();
    vips_concurrency_set(1);
    auto alone = prepare_for_ocr(*page);
    // At least eight, so that the second run is pooled even on a machine with few cores.
    vips_concurrency_set(std::max(threads, 8));
    auto pooled = prepare_for_ocr(*page);
    vips_concurrency_set(threads);
    ASSERT_TRUE(alone.has_value());
    ASSERT_TRUE(pooled.has_value());
    EXPECT_EQ(alone->angle, -2.0);
    EXPECT_EQ(pooled->angle, alone->angle);
    EXPECT_TRUE(pooled->image == alone->image);
}

TEST(DecodedPage, ChecksBytesAndHeaders) {
    std::vector<std::uint8_t> rgba(2 * 3 * 4, 7);
    // A 2 x 3 page needs 24 bytes. With 23 it is refused as Incomplete; with 25 it is accepted,
    // and to_rgba gives back the first 24.
    auto short_buffer = DecodedPage::from_rgba(std::span(rgba).first(23), 2, 3);
    ASSERT_FALSE(short_buffer.has_value());
    EXPECT_EQ(short_buffer.error().kind, PageDecodeErrorKind::Incomplete);
    rgba.push_back(1);
    auto longer = DecodedPage::from_rgba(rgba, 2, 3);
    ASSERT_TRUE(longer.has_value());
    EXPECT_EQ(longer->to_rgba().value(), std::vector<std::uint8_t>(24, 7));

    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    auto invalid = DecodedPage::from_encoded(junk);
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error().kind, PageDecodeErrorKind::Invalid);
    EXPECT_FALSE(invalid.error().message.empty());

    GrayImage pattern(200, 200);
    // The changing values keep the PNG from compressing to almost nothing, so half of the file
    // still holds a whole signature and header and breaks off later. A cut file counts as Invalid,
    // unlike a raw buffer that is too short.
    for (std::size_t i = 0; i < pattern.pixels.size(); ++i) pattern.pixels[i] = static_cast<std::uint8_t>(i * i % 251);
    auto patterned = testing::encode_png(pattern);
    auto truncated = DecodedPage::from_encoded(std::span(patterned).first(patterned.size() / 2));
    ASSERT_FALSE(truncated.has_value());
    EXPECT_EQ(truncated.error().kind, PageDecodeErrorKind::Invalid);

    auto png = testing::encode_png(GrayImage(40, 30, 9));

    auto gray = DecodedPage::from_encoded(png);
    ASSERT_TRUE(gray.has_value());
    EXPECT_EQ(gray->width(), 40u);
    auto as_rgba = gray->to_rgba();
    ASSERT_TRUE(as_rgba.has_value());
    EXPECT_EQ(as_rgba->size(), 40u * 30 * 4);
    // to_rgba shows the page as decoded, before any contrast is applied: the grey 9 stands in the
    // colour bytes and alpha is filled in as opaque.
    EXPECT_EQ((*as_rgba)[0], 9);
    EXPECT_EQ((*as_rgba)[3], 255);
}

// The checksum that PNG stores after each chunk, computed bit by bit with the register starting at
// all ones and inverted at the end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // `0u - (crc & 1u)` is a mask: all ones when the low bit is set, so the polynomial is
        // applied, and zero otherwise, so the step is a plain shift.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header announces a page of 30000 by 30000 pixels, followed by almost nothing.
std::vector<std::uint8_t> hostile_png() {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Writes a chunk as PNG lays it out: length, type, body, checksum, with both numbers most
    // significant byte first. The length counts the body alone, while the checksum covers type and
    // body, which is why those two are joined first.
    auto chunk = [&png](const char* type, std::vector<std::uint8_t> body) {
        const auto n = static_cast<std::uint32_t>(body.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(n >> s));
        std::vector<std::uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        png.insert(png.end(), typed.begin(), typed.end());
        const std::uint32_t crc = crc32(typed.data(), typed.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(crc >> s));
    };
    const std::uint32_t side = 30000;
    std::vector<std::uint8_t> ihdr;
    // Width, then height, each in four bytes: 30000 is 0x7530 and is written as 00 00 75 30.
    for (int k = 0; k < 2; ++k)
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(side >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA: 3.6 GB if it were decoded
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00});
    chunk("IEND", {});
    return png;
}

TEST(DecodedPage, RefusesAnOversizedHeaderBeforeDecoding) {
    auto page = DecodedPage::from_encoded(hostile_png());
    ASSERT_FALSE(page.has_value());
    // The kind proves the order of the checks. Had the pixels been read first, the nearly empty
    // image data would have made the file Invalid, like the truncated one above.
    EXPECT_EQ(page.error().kind, PageDecodeErrorKind::TooLarge);
}

}  // namespace
}  // namespace media::ocr
