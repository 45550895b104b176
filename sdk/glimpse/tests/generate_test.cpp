/*
 * Runs the whole way from a file on disk to RGBA pixels and probes the result at a few spots. Text
 * is drawn in this process, while PDFs and pictures go through the helper program, which must lie
 * beside the test's own executable or those drawings come back empty. Sizes and colours are
 * checked with some tolerance, since scaling rounds and blurs.
 */
#include <gtest/gtest.h>

#include "glimpse/generate.hpp"
#include "support.hpp"

namespace glimpse::generate {
namespace {

using category::Category;
using testing::TempDir;

struct Pixel {
    std::uint8_t r, g, b, a;
};

// Takes fractions of the sides, so the same probes serve a preview of any shape: 0.2 across 720
// pixels is column 143, and 1.0 is the last one.
Pixel at(const PreviewImage& image, double fx, double fy) {
    const auto x = static_cast<std::size_t>(fx * (image.width - 1));
    const auto y = static_cast<std::size_t>(fy * (image.height - 1));
    const std::uint8_t* p = image.bytes->data() + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The gap between the two limits leaves room for blurred edges and JPEG loss. A pixel that is not
// fully opaque is neither dark nor light.
bool dark(Pixel p) { return p.r < 80 && p.g < 80 && p.b < 80 && p.a == 255; }
bool light(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200 && p.a == 255; }

// Classifies the file first, so a wrong category shows up here as a missing picture.
std::optional<PreviewImage> draw(const std::filesystem::path& file, std::uint32_t size = 720) {
    return generate(Source::file(file), category::category_for_path(file), size);
}

TEST(Generate, PicturesAndPdfPagesFitTheSquareTheRightWayUp) {
    TempDir dir;
    struct Case {
        const char* label;
        std::filesystem::path file;
        std::uint32_t width, height;  // what the preview must be
    };
    // The sizes lead down different paths. The 1440 PNG skips the block reduction (1440 / 1440 is
    // 1), while the 3000 one is halved by it first. The 3000 high JPEG is decoded at a quarter,
    // 750 high, because an eighth would fall below 720. The A4 page comes to 595 x 720 / 842,
    // about 508.8 wide.
    const std::vector<Case> cases = {
        {"wide PNG", dir.write("wide.png", testing::picture_file(1440, 360, ".png")), 720, 180},
        {"large PNG with alpha", dir.write("large.png", testing::picture_file(3000, 1500, ".png[compression=1]", 4)), 720, 360},
        {"tall JPEG", dir.write("tall.jpg", testing::picture_file(300, 3000, ".jpg[Q=90]")), 72, 720},
        {"grey PNG with alpha", dir.write("ga.png", testing::picture_file(800, 800, ".png", 2)), 720, 720},
        {"16-bit RGBA PNG", dir.write("deep.png", testing::picture_file(100, 50, ".png[bitdepth=16]", 4)), 100, 50},
        {"small picture is not enlarged", dir.write("small.png", testing::picture_file(64, 32, ".png")), 64, 32},
        {"A4 PDF page", dir.write("a4.pdf", testing::pdf_file(595, 842)), 509, 720},
        {"small PDF page is drawn larger", dir.write("card.pdf", testing::pdf_file(100, 50)), 720, 360},
        {"huge PDF page", dir.write("poster.pdf", testing::pdf_file(14400, 7200)), 720, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto image = draw(c.file);
        ASSERT_TRUE(image.has_value());
        EXPECT_NEAR(image->width, c.width, 1.0);
        EXPECT_NEAR(image->height, c.height, 1.0);
        ASSERT_EQ(image->bytes->size(), std::size_t{image->width} * image->height * 4);
        // Mirrored left to right or turned upside down, the picture would bring one of the light
        // spots below under this probe.
        EXPECT_TRUE(dark(at(*image, 0.2, 0.2)));  // the square is top left
        EXPECT_TRUE(light(at(*image, 0.8, 0.8)));
        EXPECT_TRUE(light(at(*image, 0.8, 0.2)));
    }
}

TEST(Generate, ATextFileIsSetDarkOnAWhitePage) {
    TempDir dir;
    // The angle brackets and the ampersand would be read as markup by the text renderer if
    // preview_markup did not escape them.
    const auto file = dir.write("letter.txt", std::string("<Dear printer> & friends,\n\tplease print this.\n"));
    auto image = draw(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->height, 720u);
    EXPECT_EQ(image->width, 720u * 210 / 297);
    std::size_t dark_pixels = 0;
    for (std::uint32_t y = 0; y < image->height; ++y) {
        for (std::uint32_t x = 0; x < image->width; ++x) {
            const Pixel p = at(*image, double(x) / (image->width - 1), double(y) / (image->height - 1));
            EXPECT_EQ(p.a, 255);
            if (dark(p)) {
                ++dark_pixels;
                // The margin is 42 pixels and the type 11, so two lines end well above row 180.
                EXPECT_LT(y, image->height / 4) << "two short lines stay at the top";
            }
        }
    }
    // Without this a blank page would pass, as the loop tests position only for dark pixels it
    // finds.
    EXPECT_GT(dark_pixels, 200u);
    EXPECT_TRUE(light(at(*image, 0.01, 0.01)));  // the margin
}

TEST(Generate, TextThatFillsMoreThanAPageAndBlankText) {
    TempDir dir;
    std::string long_text;
    // Makes 43890 bytes on 417 lines, so both the 32768-byte read limit and the 80-line limit cut
    // it.
    for (int i = 0; i < 5000; ++i) long_text += "word" + std::to_string(i) + (i % 12 == 11 ? "\n" : " ");
    auto full = draw(dir.write("long.txt", long_text));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->height, 720u);
    // Probes row 715, inside the margin that begins at row 678.
    EXPECT_TRUE(light(at(*full, 0.5, 0.995)));  // the bottom margin stays white

    // Nothing visible is left of this text, so the markup is empty and render_text makes a plain
    // white page without calling the text renderer.
    auto blank = draw(dir.write("blank.txt", std::string("\n\n   \n")));
    ASSERT_TRUE(blank.has_value());
    // Stops at the first wrong byte; otherwise a bad page could report over a million failures.
    for (std::size_t i = 0; i < blank->bytes->size(); ++i) ASSERT_EQ((*blank->bytes)[i], 255) << i;
}

TEST(Generate, NothingForWhatCannotBeDrawn) {
    TempDir dir;
    std::vector<std::uint8_t> garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 3));
    auto broken_pdf = testing::pdf_file(200, 200);
    broken_pdf.resize(40);
    const auto png = dir.write("ok.png", testing::picture_file(20, 20, ".png"));
    const auto empty_pdf = dir.write("empty.pdf", std::string());

    struct Case {
        const char* label;
        std::filesystem::path file;
        Category category;
        std::uint32_t size;
    };
    // Most categories are set by hand, so they can contradict the content. The explicit length 3
    // keeps the NUL and the b in the binary text; without it the file would hold a single drawable
    // letter.
    const std::vector<Case> cases = {
        {"garbage", dir.write("garbage", garbage), Category::Other, 720},
        {"garbage named .png", dir.write("garbage.png", garbage), Category::Image, 720},
        {"a GIF named .png", dir.write("gif.png", testing::picture_file(20, 20, ".gif")), Category::Image, 720},
        {"a WebP called a picture", dir.write("a.webp", testing::picture_file(20, 20, ".webp")), Category::Image, 720},
        {"garbage called a PDF", dir.write("garbage.pdf", garbage), Category::Pdf, 720},
        {"broken PDF", dir.write("cut.pdf", broken_pdf), Category::Pdf, 720},
        // Classified as the print screen's preview does it: not a blank page.
        {"an empty file named .pdf", empty_pdf, category::category_for_path(empty_pdf), 720},
        {"missing", dir.path() / "missing.png", Category::Image, 720},
        {"a folder", dir.path(), Category::PlainText, 720},
        {"binary text", dir.write("nul.txt", std::string("a\0b", 3)), Category::PlainText, 720},
        // The category must match the content: a PNG is never read as a PDF, or the other way.
        {"a PNG called a PDF", png, Category::Pdf, 720},
        {"other", png, Category::Other, 720},
        {"size 0", png, Category::Image, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(generate(Source::file(c.file), c.category, c.size).has_value());
    }
}

TEST(Generate, AHostilePictureSizeIsRefusedBeforeItsPixelsExist) {
    TempDir dir;
    // 100000 x 100000 pixels would be 40 GB as RGBA; the header alone must settle it.
    const auto bomb = dir.write("bomb.png", testing::png_header_only(100000, 100000));
    // Even at one byte a pixel this is ten billion bytes, against a cap of 2^28.
    EXPECT_FALSE(draw(bomb).has_value());
}

TEST(Generate, ALargePictureIsShrunkWhileItIsRead) {
    TempDir dir;
    // 12000 x 9000 (432 MB as RGBA) as a JPEG: decoded at an eighth of its size.
    const auto big = dir.write("big.jpg", testing::picture_file(12000, 9000, ".jpg[Q=50]"));
    // An eighth gives 1500 x 1125, still above 720. At full size, three bytes a pixel would make
    // 324 million bytes and exceed the cap, so a picture here shows that the reduction came first.
    auto image = draw(big);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 720u);
    EXPECT_EQ(image->height, 540u);
}

}  // namespace
}  // namespace glimpse::generate
