// These cases hand the files the writer makes to the system's own PDF tools.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "concat.hpp"
#include "media/pdf/build_pdf.hpp"
#include "test_support.hpp"
#include "win_ansi.hpp"

namespace media::pdf {
namespace {

using namespace media::pdf::testing;

const std::string german = "Gr\u00f6\u00dfe der \u00dcbung: Stra\u00dfe, M\u00e4rchen und \u00c4rger \u2013 sch\u00f6n!";
const std::string french = "L\u2019\u00e9l\u00e8ve fran\u00e7ais a re\u00e7u \u00ab une le\u00e7on \u00bb \u00e0 No\u00ebl, c\u0153ur o\u00f9 \u00eatre.";
const std::string spanish = "\u00bfD\u00f3nde est\u00e1 el ni\u00f1o? \u00a1S\u00ed, ma\u00f1ana! \u201cAlgod\u00f3n\u201d cuesta 5\u20ac\u2026";

// The tool's output with every run of spaces made one space, so that columns compare as text.
std::string squeezed(const std::string& text) {
    // Only spaces are merged. Line feeds stay, so that a pattern can still be tied to the start of
    // a line.
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

// The piece must itself use single spaces. A leading line feed in it makes it match at the start
// of a line and not in the middle of a longer value.
bool holds(const std::string& output, const std::string& piece) {
    return squeezed(output).find(piece) != std::string::npos;
}

// How a reader maps the encoded bytes back to characters.
std::string decode_win_ansi(const std::string& bytes) {
    std::string out;
    // Appends one character as UTF-8. Three bytes are enough, as the highest value passed in is
    // U+2026. For example, U+2013 becomes E2 80 93.
    auto put = [&](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    // The bytes are read as unsigned, because with a signed char 0x85 would be negative and match
    // no case.
    for (unsigned char b : bytes) {
        switch (b) {
            case 0x85: put(0x2026); break;
            case 0x91: put(0x2018); break;
            case 0x92: put(0x2019); break;
            case 0x93: put(0x201C); break;
            case 0x94: put(0x201D); break;
            case 0x95: put(0x2022); break;
            case 0x96: put(0x2013); break;
            case 0x97: put(0x2014); break;
            // The remaining bytes that the encoder writes have the same value as their character.
            default: put(b);
        }
    }
    return out;
}

// The words of a page's text that the encoding can hold, as a reader gives them back.
std::vector<std::string> readable_words(const std::string& text) {
    return words_of(decode_win_ansi(encode_win_ansi(text)));
}

// Ninety numbered lines of one to three sentences, with an empty line after every tenth. At 10
// points with 12 between baselines, 90 lines would take 1080 points while the box has 806, so this
// text forces the layout to a smaller size.
std::string long_text() {
    std::string text;
    const std::string sentences[] = {german, french, spanish,
                                     "The quick brown fox jumps over the lazy dog near the riverbank today,",
                                     "while (parentheses) and back\\slashes stay intact in every line."};
    for (int line = 0; line < 90; ++line) {
        text += concat({"Line ", std::to_string(line), ": "});
        for (int k = 0; k <= line % 3; ++k) text += sentences[(line + k) % 5] + " ";
        text += "\n";
        if (line % 10 == 9) text += "\n";
    }
    return text;
}

// The upper half is red and the lower half blue, so a picture drawn upside down shows up in the
// rendering. With an odd height the middle row is blue.
PdfPage two_colour_page(std::uint32_t width, std::uint32_t height, std::string text = {}) {
    PdfPage page;
    page.width = width;
    page.height = height;
    page.text = std::move(text);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            bool top = y < height / 2;
            // The explicit casts are needed because a braced list does not allow narrowing a
            // computed int.
            page.rgb.insert(page.rgb.end(), {std::uint8_t(top ? 220 : 20), 20, std::uint8_t(top ? 20 : 220)});
        }
    }
    return page;
}

class PdfTools : public ::testing::Test {
protected:
    // Writes the document and checks it as every test file is checked.
    std::string write(const std::string& name, const std::vector<PdfPage>& pages) {
        auto path = (dir_.path() / name).string();
        write_file(path, build_pdf(pages));
        // Uses EXPECT below, so the path is returned even after a failed check and the calling
        // test can report more.
        auto check = run_tool({"qpdf", "--check", path});
        EXPECT_EQ(check.exit_code, 0) << check.output;
        EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos)
            << check.output;
        EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
        return path;
    }

    std::vector<std::string> page_texts(const std::string& path) {
        auto result = run_tool({"pdftotext", "-enc", "UTF-8", path, "-"});
        EXPECT_EQ(result.exit_code, 0) << result.output;
        std::vector<std::string> pages;
        // pdftotext ends each page with a form feed, so splitting there gives one entry per page.
        // Nothing follows the last form feed, so it adds no empty entry.
        std::stringstream in(result.output);
        for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
        return pages;
    }

    TempDir dir_;
};

// Four pages go in and three come out, as the second has no width. The tools then have to agree on
// page count, picture order and object numbers.
TEST_F(PdfTools, InfoImagesAndFontsMatchTheLayout) {
    std::vector<PdfPage> pages{patterned_page(300, 420, 1, "page one"), patterned_page(0, 4, 2),
                               patterned_page(640, 200, 3), patterned_page(1, 1, 4, "x")};
    auto path = write("three.pdf", pages);

    auto info = run_tool({"pdfinfo", path});
    ASSERT_EQ(info.exit_code, 0) << info.output;
    EXPECT_TRUE(holds(info.output, "\nPDF version: 1.7\n")) << info.output;
    EXPECT_TRUE(holds(info.output, "\nPages: 3\n")) << info.output;
    EXPECT_TRUE(holds(info.output, "\nPage size: 595 x 842 pts (A4)\n")) << info.output;

    auto images = run_tool({"pdfimages", "-list", path});
    ASSERT_EQ(images.exit_code, 0) << images.output;
    // The columns start with page and picture index and end, in the part compared, with the object
    // number. Those numbers are 3, 6 and 9 because each kept page takes three objects.
    for (const char* row : {"\n 1 0 image 300 420 rgb 3 8 image no 3 0 ", "\n 2 1 image 640 200 rgb 3 8 image no 6 0 ",
                            "\n 3 2 image 1 1 rgb 3 8 image no 9 0 "}) {
        EXPECT_TRUE(holds(images.output, row)) << row << "\n" << images.output;
    }

    auto fonts = run_tool({"pdffonts", path});
    ASSERT_EQ(fonts.exit_code, 0) << fonts.output;
    // The three "no" columns say that the font is neither embedded nor a subset and has no Unicode
    // map; the pair at the end is its object number.
    EXPECT_TRUE(holds(fonts.output, "\nHelvetica Type 1 WinAnsi no no no 1 0\n")) << fonts.output;
}

TEST_F(PdfTools, EmptyDocumentPassesTheStructureCheck) {
    auto path = write("empty.pdf", {});
    auto pages = run_tool({"qpdf", "--show-npages", path});
    EXPECT_EQ(pages.exit_code, 0) << pages.output;
    // The page tree has to stay readable with no children, as the tool walks it to get this count.
    EXPECT_EQ(pages.output, "0\n");
}

// A rendered page: three bytes per pixel, rows from the top down with no padding. The at method
// does not check its range, so x and y must lie inside the image.
struct Rendered {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<int, 3> at(int x, int y) const {
        auto p = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[p], rgb[p + 1], rgb[p + 2]};
    }
};

// Reads a binary PPM with 8-bit samples. Anything else gives an image of size 0 x 0, which the
// caller's check of the width catches.
Rendered read_ppm(const std::vector<std::uint8_t>& file) {
    Rendered image;
    // The header is short, so 64 bytes hold it and the pixels need not be copied into a string
    // stream.
    std::string head(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
    std::istringstream in(head);
    std::string magic;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    if (magic != "P6" || maximum != 255) return {};
    // Exactly one white space character separates the maximum from the pixels. Extraction stops
    // before it, hence the + 1; skipping more could swallow pixel bytes that look like spaces.
    auto data = static_cast<std::size_t>(in.tellg()) + 1;
    image.rgb.assign(file.begin() + data, file.end());
    if (image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) return {};
    return image;
}

TEST_F(PdfTools, RendersThePictureCentredInWhiteMarginsWithTheTextInvisible) {
    // 1000 x 500 fills the width: 559 x 279.5 points from y 281.25; red above, blue below.
    auto path = write("picture.pdf", {two_colour_page(1000, 500, long_text())});
    auto prefix = (dir_.path() / "render").string();
    // At 72 dots per inch a pixel is one point, so page coordinates can be used directly as pixel
    // positions. With -singlefile the output name has no page number.
    auto result = run_tool({"pdftoppm", "-r", "72", "-singlefile", path, prefix});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    auto image = read_ppm(read_file(prefix + ".ppm"));
    ASSERT_EQ(image.width, 595);
    ASSERT_EQ(image.height, 842);

    const std::array<int, 3> white{255, 255, 255};
    for (int y = 0; y < 842; ++y) {
        for (int x = 0; x < 595; ++x) {
            // The picture's edges fall inside pixels and are blended.
            bool in_picture = x >= 17 && x <= 577 && y >= 280 && y <= 562;
            // The picture covers y from 281.25 to 560.75, and the range above leaves room for the
            // blended edges. Everything outside must be pure white. The text layer starts near the
            // top margin, above the picture, so visible letters would fail here.
            if (!in_picture) {
                ASSERT_EQ(image.at(x, y), white) << x << "," << y;
            }
        }
    }
    // Rows count downwards and the picture's middle is at 421, so row 350 is in the red half and
    // row 500 in the blue one.
    auto red = image.at(297, 350);
    auto blue = image.at(297, 500);
    // The source values are 220 and 20; the limits leave room for rounding in the renderer.
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 40);
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[0], 40);
    // These two points lie just inside opposite corners and show that the picture fills its
    // rectangle.
    EXPECT_NE(image.at(19, 283), white);
    EXPECT_NE(image.at(575, 559), white);
}

TEST_F(PdfTools, TextComesBackWordForWordInsideThePage) {
    std::vector<std::string> texts{german + "\n" + french + "\n" + spanish, long_text(),
                                   "Tabs\tand\u00a0spaces  kept apart\n\n\r\nend", "(a)\\ \u4e2d\u6587 ok"};
    std::vector<PdfPage> pages;
    for (std::size_t k = 0; k < texts.size(); ++k) pages.push_back(patterned_page(200, 280, k, texts[k]));
    auto path = write("text.pdf", pages);

    auto extracted = page_texts(path);
    ASSERT_GE(extracted.size(), texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
        // Compares words and not raw text, since wrapping and the reader's own layout change the
        // spaces and line breaks.
        EXPECT_EQ(words_of(extracted[k]), readable_words(texts[k])) << "page " << k;
    }

    // Every word the reader finds lies inside the page box.
    auto boxes = run_tool({"pdftotext", "-bbox", "-enc", "UTF-8", path, "-"});
    ASSERT_EQ(boxes.exit_code, 0) << boxes.output;
    std::size_t count = 0;
    const std::string& out = boxes.output;
    // Reads the number after the attribute name; parsing stops at the closing quote. A missing
    // attribute gives -1, which fails the lower bounds below.
    auto attribute = [&](std::size_t from, const char* name) {
        auto at = out.find(name, from);
        return at == std::string::npos ? -1.0 : std::stod(out.substr(at + std::strlen(name)));
    };
    for (auto at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
        double x0 = attribute(at, "xMin=\""), y0 = attribute(at, "yMin=\"");
        double x1 = attribute(at, "xMax=\""), y1 = attribute(at, "yMax=\"");
        EXPECT_GE(x0, 0);
        EXPECT_GE(y0, 0);
        EXPECT_LE(x1, 595);
        EXPECT_LE(y1, 842);
        ++count;
    }
    std::size_t expected = 0;
    for (const auto& text : texts) expected += readable_words(text).size();
    // Without this count the box checks would pass if the reader found no words.
    EXPECT_EQ(count, expected);
}

}  // namespace
}  // namespace media::pdf
