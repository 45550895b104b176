/*
 * Feeds hand-written scanner frames to a PageAssembler and compares the finished picture sample by
 * sample, then encodes small pictures with encode_png and reads them back through png_check.
 * Frames collect in the assembler until finish() is asked for the page, so each case starts with a
 * fresh one. A refused frame, an incomplete page and a picture that cannot be encoded all test as
 * false, and the tests check those outcomes beside the successful ones.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "page_image.hpp"
#include "png_check.hpp"
#include "png_writer.hpp"

namespace hostops::printing::detail {
namespace {

TEST(PageAssembly, SingleFramesAtEveryDepth) {
    struct Case {
        const char* what;
        // The braces below fill this in the order kind, bits per sample, bytes per line, pixels
        // per line, lines; a line count of -1 means unknown.
        FrameFormat format;
        std::vector<std::uint8_t> data;
        std::uint8_t channels;
        std::vector<std::uint8_t> pixels;
    };
    // memcpy leaves the samples in the machine's own byte order. The page keeps the top byte of
    // each: 0x8012 becomes 0x80 and 0x7fff becomes 0x7f.
    std::vector<std::uint8_t> sixteen(8);
    const std::uint16_t samples[4] = {0x0000, 0xffff, 0x8012, 0x7fff};
    std::memcpy(sixteen.data(), samples, sizeof samples);
    // In the 1-bit case three pixels use the top three bits of each byte: 101 gives 0, 255, 0 and
    // 010 gives 255, 0, 255.
    const std::vector<Case> cases = {
        {"8-bit gray", {FrameKind::Gray, 8, 2, 2, 2}, {0, 255, 10, 20}, 1, {0, 255, 10, 20}},
        // One bit a pixel, leftmost in the top bit, a set bit black; padding bits ignored.
        {"1-bit gray", {FrameKind::Gray, 1, 1, 3, 2}, {0b10100000, 0b01011111}, 1, {0, 255, 0, 255, 0, 255}},
        {"16-bit gray", {FrameKind::Gray, 16, 4, 2, 2}, sixteen, 1, {0, 255, 0x80, 0x7f}},
        {"8-bit RGB", {FrameKind::Rgb, 8, 6, 2, 1}, {1, 2, 3, 4, 5, 6}, 3, {1, 2, 3, 4, 5, 6}},
        // Line count unknown until the end; the partial last line is dropped.
        {"unknown lines", {FrameKind::Gray, 8, 2, 2, -1}, {1, 2, 3, 4, 5, 6, 7}, 1, {1, 2, 3, 4, 5, 6}},
        // Lines padded beyond their pixels.
        {"padded lines", {FrameKind::Gray, 8, 4, 2, 2}, {1, 2, 0, 0, 3, 4, 0, 0}, 1, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        PageAssembler page;
        ASSERT_TRUE(page.add_frame(c.format, c.data)) << c.what;
        const auto img = page.finish();
        ASSERT_TRUE(img) << c.what;
        EXPECT_EQ(img->channels, c.channels) << c.what;
        // The width follows the pixels, not the bytes: the padded case has 4 bytes a line but is 2
        // wide.
        EXPECT_EQ(img->width, static_cast<std::uint32_t>(c.format.pixels_per_line)) << c.what;
        EXPECT_EQ(img->pixels, c.pixels) << c.what;
    }
}

TEST(PageAssembly, ThreePassFramesMakeOneColourPage) {
    PageAssembler page;
    // Green comes before red here, so the passes need no fixed order.
    ASSERT_TRUE(page.add_frame({FrameKind::Green, 8, 2, 2, 1}, std::vector<std::uint8_t>{20, 21}));
    ASSERT_TRUE(page.add_frame({FrameKind::Red, 8, 2, 2, 1}, std::vector<std::uint8_t>{10, 11}));
    EXPECT_FALSE(page.finish());  // blue is still missing
    PageAssembler whole;
    ASSERT_TRUE(whole.add_frame({FrameKind::Red, 8, 2, 2, 1}, std::vector<std::uint8_t>{10, 11}));
    ASSERT_TRUE(whole.add_frame({FrameKind::Green, 8, 2, 2, 1}, std::vector<std::uint8_t>{20, 21}));
    // A second green pass is refused without spoiling the page, which blue still completes.
    EXPECT_FALSE(whole.add_frame({FrameKind::Green, 8, 2, 2, 1}, std::vector<std::uint8_t>{20, 21}));
    ASSERT_TRUE(whole.add_frame({FrameKind::Blue, 8, 2, 2, 1}, std::vector<std::uint8_t>{30, 31}));
    const auto img = whole.finish();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->channels, 3);
    // Pixel 0 takes the first byte of each pass (10, 20, 30) and pixel 1 the second.
    EXPECT_EQ(img->pixels, (std::vector<std::uint8_t>{10, 20, 30, 11, 21, 31}));
}

TEST(PageAssembly, RejectsBrokenFrames) {
    struct Case {
        const char* what;
        FrameFormat format;
        std::vector<std::uint8_t> data;
    };
    // Each case breaks one rule. Two RGB pixels need 6 bytes but the line has 4; at depth 4 one
    // byte would hold both pixels, so only the depth is at fault.
    const std::vector<Case> cases = {
        {"no data", {FrameKind::Gray, 8, 2, 2, 2}, {}},
        {"line shorter than its pixels", {FrameKind::Rgb, 8, 4, 2, 1}, {1, 2, 3, 4}},
        {"zero width", {FrameKind::Gray, 8, 2, 0, 1}, {1, 2}},
        {"depth 4", {FrameKind::Gray, 4, 1, 2, 1}, {1}},
        {"negative line size", {FrameKind::Gray, 8, -2, 2, 1}, {1, 2}},
    };
    for (const auto& c : cases) {
        PageAssembler page;
        EXPECT_FALSE(page.add_frame(c.format, c.data)) << c.what;
    }
}

TEST(PngWriter, WritesWhatItIsGiven) {
    for (std::uint8_t channels : {1, 3}) {
        PageImage img{37, 5, channels, {}};
        // The cast wraps the values at 256, so the rows differ from one another and a shifted or
        // swapped row would show.
        for (std::size_t i = 0; i < 37u * 5 * channels; ++i) img.pixels.push_back(static_cast<std::uint8_t>(i * 7));
        const auto bytes = encode_png(img);
        ASSERT_TRUE(bytes);
        const auto png = png_check::read(*bytes);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, 37u);
        EXPECT_EQ(png->height, 5u);
        EXPECT_EQ(png->color_type, channels == 3 ? 2 : 0);
        EXPECT_EQ(png->pixels, img.pixels);
    }
    EXPECT_FALSE(encode_png(PageImage{0, 5, 1, {}}));
    // 4 by 4 gray needs 16 bytes and gets 3.
    EXPECT_FALSE(encode_png(PageImage{4, 4, 1, {1, 2, 3}}));
}

}  // namespace
}  // namespace hostops::printing::detail
