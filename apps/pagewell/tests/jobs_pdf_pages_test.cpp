/*
 * Checks how scanned pages are turned into input for the PDF writer, and when a document has
 * anything worth saving. Both functions are called directly on small pages made in memory by
 * page_of.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jobs/save_document.hpp"
#include "model/scanned_page.hpp"

namespace pagewell::jobs {
namespace {

model::ScannedPage page_of(std::uint32_t width, std::uint32_t height, std::optional<std::string> text) {
    model::ScannedPage page;
    // Widening the width first keeps the product from overflowing 32 bits. A width of 0 gives an
    // empty buffer, not a null one.
    page.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::size_t{width} * height * 4, 0x40);
    page.encoded = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
    page.width = width;
    page.height = height;
    page.text = std::move(text);
    page.status = "Recognized 1 word.";
    page.language = "German";
    return page;
}

TEST(PdfPagesOf, SharesThePixelsAndCopiesSizesAndTextsInOrder) {
    model::ScannedPage stale = page_of(3, 2, "old words");
    stale.text_stale = true;  // still the page's text until recognition runs again
    // The pages differ in size and text, one having no text, so a mixed-up order would show.
    const std::vector<model::ScannedPage> pages = {page_of(2, 2, "Hello"), stale, page_of(1, 4, std::nullopt)};

    const std::vector<media::pdf::RgbaPage> input = pdf_pages_of(pages);

    ASSERT_EQ(input.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(input[i].rgba.get(), pages[i].rgba.get()) << "page " << i;  // the same buffer, not a copy
        EXPECT_EQ(input[i].width, pages[i].width) << "page " << i;
        EXPECT_EQ(input[i].height, pages[i].height) << "page " << i;
        EXPECT_EQ(input[i].text, pages[i].text) << "page " << i;
    }
}

TEST(PdfPagesOf, ADocumentIsSavableWhenOnePageHasAllItsPixels) {
    model::ScannedPage short_buffer = page_of(4, 4, "short");
    // 60 bytes where 4 x 4 pixels need 64: one pixel short.
    short_buffer.rgba = std::make_shared<const std::vector<std::uint8_t>>(4 * 4 * 4 - 4, 0);
    model::ScannedPage no_pixels = page_of(2, 2, "none");
    no_pixels.rgba = nullptr;
    // Its empty buffer has exactly the 0 bytes its size asks for, yet the page must not count.
    const model::ScannedPage zero_width = page_of(0, 3, "zero");

    EXPECT_FALSE(has_usable_page({}));
    EXPECT_FALSE(has_usable_page({short_buffer, no_pixels, zero_width}));
    EXPECT_TRUE(has_usable_page({short_buffer, page_of(2, 3, std::nullopt), no_pixels}));
}

}  // namespace
}  // namespace pagewell::jobs
