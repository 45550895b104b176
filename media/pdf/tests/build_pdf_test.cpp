/*
 * Checks whole PDF files byte by byte: a test builds a file from small patterned pages, picks
 * objects out by number and compares their text. The numbers follow from the layout, with the font
 * at 1, the page tree at 2, then picture, content and page object for each page that is kept, and
 * the catalog last. Later tests feed RGBA scans to the one-step builder and expect either the
 * bytes of the two-step route or a particular failure. Some of them swap the shared picture
 * compressor, which a scope guard puts back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "concat.hpp"
#include "media/pdf/build_pdf.hpp"
#include "media/pdf/deflate.hpp"
#include "media/pdf/page_compression.hpp"
#include "page_content.hpp"
#include "pagewell/testing/case_name.hpp"
#include "test_support.hpp"

namespace media::pdf {
namespace {

using testing::as_text;
using testing::object_body;
using testing::parse_pdf;
using testing::patterned_page;
using testing::stream_data;

// The thread count can be left at 0 because it must not change the bytes, which
// ParallelCompressionGivesTheSequentialBytes checks.
std::string built(const std::vector<PdfPage>& pages, unsigned threads = 0) {
    return as_text(build_pdf(pages, {threads}));
}

TEST(BuildPdf, NoPagesGiveAFileOfThreeObjects) {
    std::string file = built({});
    auto pdf = parse_pdf(file);
    ASSERT_EQ(pdf.offsets.size(), 3u);
    EXPECT_EQ(object_body(file, 1),
              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    EXPECT_EQ(object_body(file, 2), "<< /Type /Pages /Count 0 /Kids [] >>");
    EXPECT_EQ(object_body(file, 3), "<< /Type /Catalog /Pages 2 0 R >>");
    EXPECT_NE(pdf.trailer.find("<< /Size 4 /Root 3 0 R >>"), std::string::npos);
}

// A picture is scaled by the smaller of 559 / width and 806 / height, the box left by margins of
// 18 points on a page of 595 x 842, and then centred. For 1000 x 1000 the factor is 0.559, so the
// height is 559 and y is 18 + (806 - 559) / 2 = 141.5. The long decimals fix the double arithmetic
// to its last digit, so even a reordered calculation can fail here.
TEST(BuildPdf, PlacesPicturesInsideTheMarginsCentred) {
    struct Case {
        std::uint32_t width, height;
        const char* line;
    };
    for (auto [w, h, line] : std::initializer_list<Case>{
             {559, 806, "q 559 0 0 806 18 18 cm /Im0 Do Q\n"},
             {1000, 1000, "q 559 0 0 559 18 141.5 cm /Im0 Do Q\n"},
             {3, 7, "q 345.42857142857144 0 0 806 124.78571428571428 18 cm /Im0 Do Q\n"},
             {2000, 100, "q 559 0 0 27.950000000000003 18 407.025 cm /Im0 Do Q\n"}}) {
        std::string file = built({patterned_page(w, h, 1)});
        EXPECT_EQ(stream_data(object_body(file, 4)), line) << w << "x" << h;
    }
}

// Pins the exact text of each object of a one-page file. The content length of 41 includes the
// line feed after Q but not the further one before endstream. The height is 30 x 559 / 40 =
// 419.25, which leaves y at 18 + (806 - 419.25) / 2 = 211.375.
TEST(BuildPdf, WritesPictureContentAndPageObjectsAsLaidOut) {
    auto page = patterned_page(40, 30, 3);
    std::string file = built({page});
    auto image = object_body(file, 3);
    std::string head = concat({"<< /Length ", std::to_string(stream_data(image).size()),
                       " /Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8 /Filter /FlateDecode >>\nstream\n"});
    EXPECT_EQ(image.substr(0, head.size()), head);
    std::string data = stream_data(image);
    // The picture is compared after inflating, so the test does not depend on which compressed
    // bytes the compressor picks.
    EXPECT_EQ(testing::inflate_zlib(std::vector<std::uint8_t>(data.begin(), data.end()), page.rgb.size()),
              page.rgb);
    EXPECT_EQ(object_body(file, 4),
              "<< /Length 41 >>\nstream\nq 559 0 0 419.25 18 211.375 cm /Im0 Do Q\n\nendstream");
    EXPECT_EQ(object_body(file, 5),
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 1 0 R "
              ">> /XObject << /Im0 3 0 R >> >> /Contents 4 0 R >>");
    EXPECT_EQ(object_body(file, 2), "<< /Type /Pages /Count 1 /Kids [5 0 R] >>");
    EXPECT_EQ(object_body(file, 6), "<< /Type /Catalog /Pages 2 0 R >>");
}

// Picture names come from the position in the input, object numbers from the pages kept. With the
// middle page skipped, the third page is still /Im2 but takes objects 6 to 8, right after 3 to 5.
// The file then has 2 + 2 x 3 + 1 = 9 objects.
TEST(BuildPdf, SkippedPagesLeaveGapsInThePictureNames) {
    auto zero_width = patterned_page(4, 4, 2);
    zero_width.width = 0;
    std::string file = built({patterned_page(4, 4, 1), zero_width, patterned_page(5, 3, 3)});
    EXPECT_EQ(parse_pdf(file).offsets.size(), 9u);
    EXPECT_EQ(object_body(file, 2), "<< /Type /Pages /Count 2 /Kids [5 0 R 8 0 R] >>");
    EXPECT_NE(object_body(file, 6).find("/Width 5 /Height 3"), std::string::npos);
    EXPECT_EQ(stream_data(object_body(file, 7)), picture_operators(5, 3, 2));
    EXPECT_NE(picture_operators(5, 3, 2).find(" cm /Im2 Do Q\n"), std::string::npos);
    EXPECT_EQ(object_body(file, 8),
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 1 0 R "
              ">> /XObject << /Im2 6 0 R >> >> /Contents 7 0 R >>");
}

// A 6 x 5 page needs exactly 90 bytes of RGB, so 89 and 91 are both refused. A skipped page leaves
// no trace in the page tree and is not an error for build_pdf.
TEST(BuildPdf, PagesWhoseBufferDoesNotMatchTheirSizeAreSkipped) {
    auto short_one = patterned_page(6, 5, 1);
    short_one.rgb.pop_back();
    auto long_one = patterned_page(6, 5, 1);
    long_one.rgb.push_back(0);
    auto zero_height = patterned_page(6, 5, 1);
    zero_height.height = 0;
    PdfPage huge;  // 3 x width x height does not fit in 64 bits
    huge.width = 0xFFFFFFFFu;
    huge.height = 0xFFFFFFFFu;
    for (const auto& page : {short_one, long_one, zero_height, huge}) {
        std::string file = built({page});
        EXPECT_EQ(object_body(file, 2), "<< /Type /Pages /Count 0 /Kids [] >>");
    }
}

// Text counts as blank even when it consists of Unicode spaces such as U+2003, and then no text
// object is written. Otherwise the spaces around a word stay in the literal. The first baseline is
// at 842 - 18 - 10 = 814, and "3 Tr" selects the invisible rendering mode.
TEST(BuildPdf, BlankTextGivesThePictureAloneAndOtherTextKeepsItsSpaces) {
    struct Case {
        std::string text;
        std::string content;
    };
    const std::string picture = "q 559 0 0 559 18 141.5 cm /Im0 Do Q\n";
    for (const auto& [text, content] : std::vector<Case>{
             {"", picture},
             {"    ", picture},
             {" \t\n\r\u00a0\u2003\u3000 ", picture},
             {" a ", picture + "BT /F1 10 Tf 3 Tr 12 TL 18 814 Td\n( a ) Tj\nET\n"},
             {"(a)\\", picture + "BT /F1 10 Tf 3 Tr 12 TL 18 814 Td\n(\\(a\\)\\\\) Tj\nET\n"}}) {
        std::string file = built({patterned_page(10, 10, 1, text)});
        EXPECT_EQ(stream_data(object_body(file, 4)), content) << text;
    }
}

// Seven pages of very different sizes, with a zero-width one in the middle, so that workers finish
// out of order and a skipped page falls between kept ones.
std::vector<PdfPage> assorted_pages() {
    std::vector<PdfPage> pages;
    pages.push_back(patterned_page(300, 420, 1, "first page\nsecond line"));
    pages.push_back(patterned_page(1, 1, 2));
    pages.push_back(patterned_page(0, 5, 3));
    pages.push_back(patterned_page(640, 200, 4, "Stra\u00dfe \u2013 caf\u00e9"));
    pages.push_back(patterned_page(123, 457, 5));
    pages.push_back(patterned_page(800, 600, 6, "x"));
    pages.push_back(patterned_page(77, 31, 7));
    return pages;
}

TEST(BuildPdf, ParallelCompressionGivesTheSequentialBytes) {
    auto pages = assorted_pages();
    auto sequential = build_pdf(pages, {1});
    // Six threads match the six usable pages and 16 exceed them.
    for (unsigned threads : {2u, 3u, 6u, 16u, 0u}) {
        EXPECT_TRUE(build_pdf(pages, {threads}) == sequential) << threads << " threads";
    }
}

// Makes the RGBA scan whose conversion gives the page's RGB back. The alpha is 0x7F rather than
// opaque, so blending by alpha instead of dropping it would change the colours and fail the
// comparisons.
RgbaPage scan_of(const PdfPage& page, std::optional<std::string> text) {
    auto rgba = std::make_shared<std::vector<std::uint8_t>>();
    for (std::size_t k = 0; k < page.rgb.size(); k += 3) {
        rgba->insert(rgba->end(), {page.rgb[k], page.rgb[k + 1], page.rgb[k + 2], 0x7F});
    }
    RgbaPage scan;
    scan.rgba = rgba;
    scan.width = page.width;
    scan.height = page.height;
    scan.text = std::move(text);
    return scan;
}

TEST(BuildPdf, BuildingFromScansGivesTheBytesOfTheTwoSteps) {
    std::vector<RgbaPage> scans;
    for (const auto& page : assorted_pages()) scans.push_back(scan_of(page, page.text));
    scans.push_back(scan_of(patterned_page(9, 9, 8), std::nullopt));
    auto odd = scan_of(patterned_page(4, 4, 9), "odd");
    // Casting const away is allowed because scan_of created the vector as non-const. The buffer
    // now has 65 bytes; the lone last byte is no whole pixel and is dropped, so this page stays
    // usable.
    std::const_pointer_cast<std::vector<std::uint8_t>>(odd.rgba)->push_back(1);
    scans.push_back(odd);
    auto missing = scan_of(patterned_page(4, 4, 9), "missing");
    // Without pixels the conversion gives an empty buffer, so both routes have to skip this page.
    missing.rgba = nullptr;
    scans.push_back(missing);

    auto two_steps = build_pdf(pdf_pages_from_scans(scans), {1});
    for (unsigned threads : {1u, 4u, 0u}) {
        auto file = build_pdf_from_scans(scans, {threads});
        ASSERT_TRUE(file.has_value()) << threads << " threads";
        EXPECT_TRUE(*file == two_steps) << threads << " threads";
    }
}

// Puts a compressor in place for one test.
class ScopedCompressor {
public:
    // Keeps the compressor that was installed before. The destructor puts it back even when a
    // failed ASSERT leaves the test early, so later tests are not affected.
    explicit ScopedCompressor(PictureCompressor compressor) : before_(install_picture_compressor(compressor)) {}
    ~ScopedCompressor() { install_picture_compressor(before_); }
    ScopedCompressor(const ScopedCompressor&) = delete;
    ScopedCompressor& operator=(const ScopedCompressor&) = delete;

private:
    PictureCompressor before_;
};

// An empty result is how a compressor reports failure.
std::vector<std::uint8_t> never_compresses(std::span<const std::uint8_t>) { return {}; }
// Fails for the pictures of 5 x 5 pixels only.
std::vector<std::uint8_t> fails_on_small_pictures(std::span<const std::uint8_t> rgb) {
    return rgb.size() == 5 * 5 * 3 ? std::vector<std::uint8_t>{} : deflate_zlib(rgb);
}

// One refused document and the failure expected for it. The scans are given as a function, so
// their buffers are built when the case runs and not when the cases are registered.
struct RefusedDocument {
    const char* name;
    std::vector<RgbaPage> (*scans)();
    PictureCompressor compressor;
    PdfFailure failure;
};
// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const RefusedDocument& c, std::ostream* out) { *out << c.name; }

class BuildPdfFromScansRefuses : public ::testing::TestWithParam<RefusedDocument> {};

TEST_P(BuildPdfFromScansRefuses, DocumentsThatWouldNotShowTheirPages) {
    const RefusedDocument& c = GetParam();
    ScopedCompressor compressor(c.compressor);
    const auto scans = c.scans();
    // Usability is judged from sizes and buffers alone, so it is true for the cases where only
    // compression fails.
    EXPECT_EQ(has_usable_page(scans), c.failure != PdfFailure::NoUsablePage);
    for (unsigned threads : {1u, 4u}) {
        auto file = build_pdf_from_scans(scans, {threads});
        ASSERT_FALSE(file.has_value()) << threads << " threads";
        EXPECT_EQ(file.error(), c.failure) << threads << " threads";
    }
}

std::vector<RgbaPage> unusable_scans() {
    auto zero_width = scan_of(patterned_page(3, 3, 1), "zero");
    zero_width.width = 0;
    auto short_buffer = scan_of(patterned_page(4, 4, 2), "short");
    // A 4 x 4 scan needs 64 bytes. Here a whole pixel is missing, and below a whole pixel is too
    // many, so the converted sizes of 45 and 51 bytes both miss the 48 required. A single stray
    // byte would not have that effect.
    std::const_pointer_cast<std::vector<std::uint8_t>>(short_buffer.rgba)->resize(4 * 4 * 4 - 4);
    auto long_buffer = scan_of(patterned_page(4, 4, 3), "long");
    std::const_pointer_cast<std::vector<std::uint8_t>>(long_buffer.rgba)->resize(4 * 4 * 4 + 4);
    auto no_pixels = scan_of(patterned_page(4, 4, 4), "none");
    no_pixels.rgba = nullptr;
    return {zero_width, short_buffer, long_buffer, no_pixels};
}

std::vector<RgbaPage> mixed_scans() {
    // The 8 x 6 picture has 144 bytes of RGB and compresses; the 5 x 5 one has 75 and fails under
    // fails_on_small_pictures. One failure must refuse the whole document instead of dropping a
    // page.
    return {scan_of(patterned_page(8, 6, 5), "big"), scan_of(patterned_page(5, 5, 6), "small")};
}

INSTANTIATE_TEST_SUITE_P(
    Documents, BuildPdfFromScansRefuses,
    ::testing::Values(
        RefusedDocument{"NoPages", [] { return std::vector<RgbaPage>{}; }, nullptr,
                        PdfFailure::NoUsablePage},
        RefusedDocument{"OnlyUnusablePages", unusable_scans, nullptr, PdfFailure::NoUsablePage},
        RefusedDocument{"NoPictureCompresses", mixed_scans, never_compresses, PdfFailure::PictureNotCompressed},
        RefusedDocument{"OnePictureOfTwoDoesNotCompress", mixed_scans, fails_on_small_pictures,
                        PdfFailure::PictureNotCompressed}),
    pagewell::testing::CaseName{});

// Expected result of limiting workers that each hold a number of bytes to a common budget.
struct WorkerBound {
    const char* name;
    unsigned workers;
    std::uint64_t each;
    std::uint64_t budget;
    unsigned allowed;
};
void PrintTo(const WorkerBound& c, std::ostream* out) { *out << c.name; }

class WorkersWithin : public ::testing::TestWithParam<WorkerBound> {};

TEST_P(WorkersWithin, FitTheBudgetButAlwaysLeaveOne) {
    const WorkerBound& c = GetParam();
    EXPECT_EQ(workers_within(c.workers, c.each, c.budget), c.allowed);
}

// The result is budget / each rounded down, no more than the workers asked for and no less than
// one. So 266 / 102 allows 2, while 266 / 300 gives 0 and is raised to 1, because otherwise no
// work would be done. With nothing held there is no limit, and dividing by zero must be avoided.
INSTANTIATE_TEST_SUITE_P(
    Bounds, WorkersWithin,
    ::testing::Values(WorkerBound{"TwoPagesOfCopiesOnManyCores", 15, 102, 266, 2},
                      WorkerBound{"APageLargerThanTheBudgetStillGoes", 15, 300, 266, 1},
                      WorkerBound{"FewerWorkersThanFit", 3, 10, 1000, 3},
                      WorkerBound{"ExactFit", 8, 50, 200, 4},
                      WorkerBound{"NoBudget", 4, 10, 0, 1},
                      WorkerBound{"NothingHeld", 6, 0, 0, 6}),
    pagewell::testing::CaseName{});

// Counts the pictures being compressed at the same moment; each one lingers so that workers
// that are allowed to overlap do.
std::atomic<int> compressing{0};
// Highest overlap seen so far; the test resets it before each run.
std::atomic<int> most_compressing{0};
std::vector<std::uint8_t> counts_overlap(std::span<const std::uint8_t> rgb) {
    const int now = compressing.fetch_add(1) + 1;
    int seen = most_compressing.load();
    // A failed exchange reloads seen, so the loop stops once this worker's count is stored or
    // another worker has stored one at least as high.
    while (now > seen && !most_compressing.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    compressing.fetch_sub(1);
    return deflate_zlib(rgb);
}

// Every worker holds an RGB copy of its page; however many are asked for, only two pages' worth
// of copies may exist at once, and the file is the one a single worker writes.
TEST(BuildPdf, ScansConvertAtMostTwoPagesAtOnceWhateverTheWorkersAsked) {
    std::vector<RgbaPage> scans;
    for (int k = 0; k < 8; ++k) scans.push_back(scan_of(patterned_page(200, 150, 10 + k), "page"));
    // Built before the counting compressor is installed, so it also shows that the ordinary
    // compressor gives the same file.
    const auto alone = build_pdf_from_scans(scans, {1});
    ASSERT_TRUE(alone.has_value());
    ScopedCompressor compressor(counts_overlap);
    for (unsigned threads : {8u, 0u}) {
        most_compressing = 0;
        const auto file = build_pdf_from_scans(scans, {threads});
        ASSERT_TRUE(file.has_value()) << threads << " threads";
        EXPECT_TRUE(*file == *alone) << threads << " threads";
        // An upper bound only, so a machine that runs the workers one after another passes too.
        EXPECT_LE(most_compressing.load(), 2) << threads << " threads";
    }
}

TEST(PdfPagesFromScans, DropsAlphaOverWholeGroupsAndCopiesTextAndSize) {
    RgbaPage with_text;
    with_text.rgba = std::make_shared<std::vector<std::uint8_t>>(
        std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9});
    with_text.width = 2;
    with_text.height = 1;
    with_text.text = "Hello";
    RgbaPage without_text;
    without_text.width = 3;
    without_text.height = 4;

    // The first buffer has 11 bytes: two whole groups and three left over, which give no pixel.
    // The second scan has no pixels and no text, yet still yields a page with its size, because
    // the conversion filters nothing; skipping is left to build_pdf.
    auto pages = pdf_pages_from_scans({with_text, without_text});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].rgb, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(pages[0].text, "Hello");
    EXPECT_EQ(pages[0].width, 2u);
    EXPECT_EQ(pages[0].height, 1u);
    EXPECT_TRUE(pages[1].rgb.empty());
    EXPECT_EQ(pages[1].text, "");
    EXPECT_EQ(pages[1].width, 3u);
    EXPECT_EQ(pages[1].height, 4u);
}

}  // namespace
}  // namespace media::pdf
