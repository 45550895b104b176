// Which encoded pages are decoded at all: only the scanner's own formats, told by their first
// bytes, whatever else the image library could read.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "media/ocr/page.hpp"
#include "media/vips/start.hpp"
#include "pagewell/testing/case_name.hpp"
#include "test_pages.hpp"

namespace media::ocr {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// `a` is taken by value, so appending changes the caller's bytes only where they are moved in. The
// samples come as a separate byte vector, which lets them hold values that are awkward in a string
// literal.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using Saver = int (*)(VipsImage*, void**, std::size_t*, ...);

// A small grey page saved by the image library with `saver`.
Bytes saved(Saver saver) {
    // The library has to be running before the first vips call below. A failed start is thrown,
    // which gtest reports as a failure of the case that asked for the file.
    if (!media::vips::started()) throw std::runtime_error("vips did not start");
    GrayImage page(30, 20, 200);
    // The length must match width x height x bands, here 30 x 20 x 1 = 600 bytes. The copying
    // variant gives the image its own pixels, independent of `page`.
    VipsImage* view = vips_image_new_from_memory_copy(page.pixels.data(), page.pixels.size(), 30, 20, 1,
                                                      VIPS_FORMAT_UCHAR);
    // Marks the single band as grey brightness, so that the savers don't have to treat it as a
    // band without meaning.
    view->Type = VIPS_INTERPRETATION_B_W;
    void* buf = nullptr;
    std::size_t size = 0;
    // The savers are variadic and read pairs of option name and value up to a null. Passing the
    // null at once leaves every option at its default.
    const int rc = saver(view, &buf, &size, nullptr);
    // Released before the result is looked at, so the image is dropped on the failing path as
    // well.
    g_object_unref(view);
    if (rc != 0) throw std::runtime_error(vips_error_buffer());
    // The saver hands over a buffer from GLib's allocator. It is copied into a vector and must
    // then go back through g_free, not free or delete.
    Bytes out(static_cast<std::uint8_t*>(buf), static_cast<std::uint8_t*>(buf) + size);
    g_free(buf);
    return out;
}

// The smallest GIF: one transparent pixel.
const Bytes gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
                   0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                   0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// A one-pixel 24-bit BMP, a format the library reads only through its external converter.
const Bytes bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24,
                   0, 0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 0};

struct Case {
    const char* name;
    // A function rather than finished bytes: the list of cases is built outside any test body, and
    // some files can be encoded only once the library has started.
    std::function<Bytes()> bytes;
    bool accepted;
    std::uint32_t width = 0, height = 0;  // of an accepted page
};

// Found by gtest through argument-dependent lookup; it keeps failure messages to the name of the
// case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FromEncoded : public ::testing::TestWithParam<Case> {};

// An accepted file must decode to the stated size. A refused one must give the exact message about
// formats, so a file turned down for some other reason, such as a loader that failed on it, does
// not pass as correctly refused.
TEST_P(FromEncoded, DecodesOnlyTheScannersFormats) {
    const Case& c = GetParam();
    const Bytes bytes = c.bytes();
    auto page = DecodedPage::from_encoded(bytes);
    if (c.accepted) {
        ASSERT_TRUE(page.has_value()) << page.error().message;
        EXPECT_EQ(page->width(), c.width);
        EXPECT_EQ(page->height(), c.height);
        return;
    }
    ASSERT_FALSE(page.has_value());
    EXPECT_EQ(page.error().kind, PageDecodeErrorKind::Invalid);
    EXPECT_EQ(page.error().message, "the image is not PNG, JPEG, TIFF or PNM");
}

// Raw samples match their headers: 3 x 2 grey pixels take 6 bytes, and 2 x 2 pixels of three bytes
// take 12. The near misses carry six of the eight PNG signature bytes, or a PNM magic followed by
// a letter where white space belongs.
INSTANTIATE_TEST_SUITE_P(
    Formats, FromEncoded,
    ::testing::Values(
        Case{"Png", [] { return testing::encode_png(GrayImage(30, 20, 200)); }, true, 30, 20},
        Case{"SixteenBitPng", [] { return testing::encode_png(GrayImage(30, 20, 200), true); }, true, 30, 20},
        Case{"Jpeg", [] { return saved(vips_jpegsave_buffer); }, true, 30, 20},
        Case{"Tiff", [] { return saved(vips_tiffsave_buffer); }, true, 30, 20},
        Case{"RawGreymap", [] { return concat(text("P5\n3 2\n255\n"), Bytes(6, 7)); }, true, 3, 2},
        Case{"RawPixmapWithComment", [] { return concat(text("P6 # scanner\n2 2\n255\n"), Bytes(12, 9)); }, true, 2, 2},
        Case{"PlainBitmap", [] { return text("P1\n4 1\n0 1 0 1\n"); }, true, 4, 1},
        Case{"Pdf", [] { return text("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"); },
             false},
        Case{"Svg",
             [] {
                 // 9000 x 6000 is 54 million pixels, inside the limits tested in prepare_test.cpp,
                 // so size can't be the reason for the refusal.
                 return text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9000\" height=\"6000\">"
                             "<rect width=\"10\" height=\"10\"/></svg>");
             },
             false},
        Case{"SvgAfterAnXmlDeclaration",
             [] { return text("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"6\"/>"); },
             false},
        Case{"GifInDisguise", [] { return gif; }, false},
        Case{"WebP", [] { return saved(vips_webpsave_buffer); }, false},
        Case{"BmpThroughTheExternalConverter", [] { return bmp; }, false},
        Case{"FloatPortableMap", [] { return concat(text("Pf\n1 1\n-1.0\n"), Bytes(4, 0)); }, false},
        Case{"PngSignatureCutShort", [] { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n'}; }, false},
        Case{"PnmMagicWithoutSeparator", [] { return text("P5x 3 2 255"); }, false},
        Case{"PlainText", [] { return text("not an image at all"); }, false}),
    pagewell::testing::CaseName{});

// The refused files are ones the library itself would have picked a loader for, so it is the
// check of the leading bytes that refuses them, before any loader runs.
TEST(FromEncoded, RefusedFormatsAreOnesTheLibraryWouldHaveRead) {
    ASSERT_TRUE(media::vips::started());
    for (const Bytes& bytes : {text("%PDF-1.4\n%%EOF\n"), gif, saved(vips_webpsave_buffer), bmp,
                               text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"6\"/>")}) {
        // The lookup returns the name of a loader that recognises the bytes, or null, without
        // decoding the picture. The last call in the loop then shows that the same bytes are
        // refused.
        EXPECT_NE(vips_foreign_find_load_buffer(bytes.data(), bytes.size()), nullptr);
        vips_error_clear();
        EXPECT_FALSE(DecodedPage::from_encoded(bytes).has_value());
    }
}

}  // namespace
}  // namespace media::ocr
