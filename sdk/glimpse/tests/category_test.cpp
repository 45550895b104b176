/*
 * Checks how a file is classified from its path, with real files written into a temporary folder.
 * One test runs a table that sets content against name; the other puts a named pipe where a
 * document should be.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "glimpse/category.hpp"
#include "support.hpp"

namespace glimpse::category {
namespace {

using testing::TempDir;

// Recognised content wins, so JPEG bytes in a.txt are an Image. Otherwise the extension decides,
// in upper or lower case, but binary bytes do not become PlainText through a .txt name.
TEST(CategoryForPath, ContentFirstThenTheName) {
    TempDir dir;
    std::vector<std::uint8_t> garbage(6000);
    // A formula gives the same bytes on every run. The first is 0 and the second 131 (0x83), which
    // cannot begin a UTF-8 character.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 3));
    // These 23 bytes push the PDF's own start away from offset 0.
    std::string pdf_after_junk = "junk before the header\n";
    const auto pdf = testing::pdf_file(200, 100);
    pdf_after_junk.append(pdf.begin(), pdf.end());
    // Each round adds 27 bytes, as ü and ß take two each, so the text ends at 10017 bytes.
    std::string long_text;
    while (long_text.size() < 10000) long_text += "Grüße aus der Druckerei. ";  // cut inside a character

    struct Case {
        const char* label;
        std::filesystem::path path;
        Category expected;
    };
    // The files are all written while this list is built, before the first check, so each entry
    // needs a file name of its own.
    const std::vector<Case> cases = {
        {"PNG", dir.write("a.png", testing::picture_file(20, 10, ".png")), Category::Image},
        {"JPEG named as text", dir.write("a.txt", testing::picture_file(20, 10, ".jpg")), Category::Image},
        // Only the formats a document may be chosen as are previewed; other pictures are not.
        {"WebP without a name", dir.write("webp", testing::picture_file(20, 10, ".webp")), Category::Other},
        {"TIFF", dir.write("a.tif", testing::picture_file(20, 10, ".tif")), Category::Other},
        {"GIF named .png", dir.write("gif.png", testing::picture_file(20, 10, ".gif")), Category::Image},
        {"PDF", dir.write("a.bin", pdf), Category::Pdf},
        {"PDF after a little junk", dir.write("b", pdf_after_junk), Category::Pdf},
        {"UTF-8 text without a name", dir.write("README", long_text), Category::PlainText},
        // An empty file is what its name claims, and nothing without one.
        {"empty file", dir.write("empty", std::string()), Category::Other},
        {"empty file named .pdf", dir.write("empty.pdf", std::string()), Category::Pdf},
        {"empty file named .txt", dir.write("empty.txt", std::string()), Category::PlainText},
        {"Latin-1 text named .txt", dir.write("latin.txt", std::string("caf\xe9 cr\xe8me\n")), Category::PlainText},
        {"Latin-1 text without a name", dir.write("latin", std::string("caf\xe9 cr\xe8me\n")), Category::Other},
        {"binary", dir.write("blob", garbage), Category::Other},
        {"binary named .txt", dir.write("blob.txt", garbage), Category::Other},
        // What the name claims; drawing it will find out (and give nothing).
        {"binary named .PDF", dir.write("blob.PDF", garbage), Category::Pdf},
        {"binary named .jpeg", dir.write("blob.jpeg", garbage), Category::Image},
        {"missing", dir.path() / "missing.png", Category::Other},
        {"folder", dir.path(), Category::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(category_for_path(c.path), c.expected);
    }
}

TEST(CategoryForPath, APipeInTheDocumentsPlaceIsNotWaitedOn) {
    TempDir dir;
    const auto fifo = dir.path() / "pipe.txt";
    // Must stop the test on failure: with no pipe there, the path would be missing, which also
    // gives Other, and the check below would pass without testing anything.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(category_for_path(fifo), Category::Other);  // returns at once: no writer ever comes
}

}  // namespace
}  // namespace glimpse::category
