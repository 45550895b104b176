// The engine's input file, read back by an independent PNG reader.
#include "media/ocr/temp_page.hpp"

#include <gtest/gtest.h>
#include <vips/vips.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "media/vips/image.hpp"
#include "media/vips/start.hpp"
#include "pagewell/testing/case_name.hpp"

namespace media::ocr {
namespace {

// PNG stores its integers big-endian, so the bytes are joined by hand and the result does not
// depend on the host's order. Each of the upper bytes is widened before its shift; a byte of 0x80
// or more promoted to int and shifted by 24 would run into the sign bit. The bytes 00 00 00 0D
// give 13.
std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Every chunk's CRC checked and the image data inflated by zlib, which checks its Adler-32: the
// rows as stored, each after its filter byte. Empty when anything does not check out.
std::vector<std::uint8_t> checked_rows(const std::vector<std::uint8_t>& png, std::size_t expected) {
    std::vector<std::uint8_t> stream;
    // The first chunk starts after the 8-byte PNG signature, whose content is not compared here.
    std::size_t at = 8;
    // A chunk takes 12 bytes besides its data: length, type and CRC, four each.
    while (at + 12 <= png.size()) {
        const std::uint32_t n = be32(png.data() + at);
        if (at + 12 + n > png.size()) return {};
        const std::uint8_t* type = png.data() + at + 4;
        // The CRC covers the type and the data but not the length field, hence 4 + n bytes
        // starting at the type.
        if (crc32(0, type, 4 + n) != be32(type + 4 + n)) return {};
        // PNG lets one zlib stream be split over several IDAT chunks, so their data is joined in
        // file order and inflated once at the end.
        if (std::memcmp(type, "IDAT", 4) == 0) stream.insert(stream.end(), type + 4, type + 4 + n);
        at += 12 + n;
    }
    // Leftover bytes too few for a chunk, or a file shorter than the signature, leave the position
    // and the size unequal.
    if (at != png.size()) return {};
    // The spare byte gives a stream that inflates to more than expected room to show it; with an
    // exact buffer the size comparison could not tell.
    std::vector<std::uint8_t> rows(expected + 1);
    uLongf size = rows.size();
    if (uncompress(rows.data(), &size, stream.data(), stream.size()) != Z_OK || size != expected) return {};
    rows.resize(size);
    return rows;
}

struct Size {
    const char* name;
    std::uint32_t width, height;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Size& s, std::ostream* os) { *os << s.name; }

class TempPageFile : public ::testing::TestWithParam<Size> {};

// The stored rows fall into blocks of 65535 bytes and the blocks into pieces written by
// different threads; each size puts those boundaries somewhere else.
TEST_P(TempPageFile, IsAGreyPngOfThePagePixelForPixel) {
    const auto [name, width, height] = GetParam();
    GrayImage page(width, height);
    // A multiplicative pattern makes neighbouring pixels differ, starting 0, 239, 222, so shifted
    // or swapped rows and pieces fail the comparison.
    for (std::size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);

    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    {
        // The file lives only as long as this object, so it is read in full inside the block, and
        // the path is copied out for the check afterwards.
        auto file = TempPage::write(page);
        ASSERT_TRUE(file.has_value()) << file.error().message;
        path = file->path();
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "removed when it goes away";

    const auto rows = checked_rows(bytes, (std::size_t{width} + 1) * height);
    ASSERT_FALSE(rows.empty()) << "checksums or stream broken";
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rows.data() + y * (std::size_t{width} + 1);
        // Filter 0 stores a row unchanged, which is what lets the next comparison use the pixels
        // directly.
        ASSERT_EQ(row[0], 0) << "filter of row " << y;
        ASSERT_EQ(std::memcmp(row + 1, page.pixels.data() + std::size_t{y} * width, width), 0) << "row " << y;
    }

    ASSERT_TRUE(media::vips::started());
    // Damaged checksums or a short stream are errors here, not a grey-filled page.
    media::vips::ImagePtr png(vips_image_new_from_buffer(bytes.data(), bytes.size(), "",
                                                                     "fail_on", VIPS_FAIL_ON_WARNING, nullptr));
    ASSERT_TRUE(png) << vips_error_buffer();
    const char* loader = nullptr;
    ASSERT_EQ(vips_image_get_string(png.get(), "vips-loader", &loader), 0);
    EXPECT_STREQ(loader, "pngload_buffer");
    EXPECT_EQ(vips_image_get_width(png.get()), static_cast<int>(width));
    EXPECT_EQ(vips_image_get_height(png.get()), static_cast<int>(height));
    EXPECT_EQ(vips_image_get_bands(png.get()), 1);
    EXPECT_EQ(vips_image_get_format(png.get()), VIPS_FORMAT_UCHAR);
    std::size_t size = 0;
    void* data = vips_image_write_to_memory(png.get(), &size);
    ASSERT_NE(data, nullptr) << vips_error_buffer();
    // The comparison is kept in a flag so that the buffer is freed before the result is reported.
    const bool same = size == page.pixels.size() && std::memcmp(data, page.pixels.data(), size) == 0;
    g_free(data);
    EXPECT_TRUE(same);
}

// With its filter bytes, 65534 by 2 gives 2 * 65535 bytes, exactly two blocks; a row of 70001
// bytes crosses a block end by itself; 2481 * 700 = 1736700 bytes need 27 blocks.
INSTANTIATE_TEST_SUITE_P(Sizes, TempPageFile,
                         ::testing::Values(Size{"OnePixel", 1, 1}, Size{"SmallPage", 64, 48},
                                           Size{"RowsFillTwoBlocksExactly", 65534, 2},
                                           Size{"RowLongerThanABlock", 70000, 3},
                                           Size{"ManyPieces", 2480, 700}),
                         pagewell::testing::CaseName{});

TEST(TempPage, EmptyPageIsAnImageError) {
    auto file = TempPage::write(GrayImage());
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().kind, OcrErrorKind::Image);
}

}  // namespace
}  // namespace media::ocr
