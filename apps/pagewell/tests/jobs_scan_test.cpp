/*
 * Runs the scan job against a fake print service and checks the single result it sends. The
 * fixture's scan() sets the service's answer, runs the job and unpacks the message; the pictures
 * are drawn from known text, so the recognised words can be compared. Trouble with the text
 * engine, brought about by changing where it is looked up, alters only the status line and the
 * text, while a scanner error or bytes that cannot be decoded give an error instead of a page.
 */
#include <gtest/gtest.h>

#include "jobs/scan.hpp"
#include "jobs_fixtures.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;

// The page test expects these at the service as "600", "1" and "1", so the values and the expected
// arguments have to change together.
const model::ScanSettings kSettings{600, model::ColorMode::Grayscale, model::PaperSource::Feeder};

class ScanJob : public WithService<> {
protected:
    // Runs the job with the given answer of the scanner and gives back its one result.
    std::expected<model::ScannedPage, std::string> scan(hp::Result<std::vector<std::uint8_t>> answer) {
        service->set_scan_result(std::move(answer));
        auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
        run_scan(std::move(tx), "test:0", "eng", "English", kSettings);
        auto messages = drain(rx);
        EXPECT_EQ(messages.size(), 1u);
        auto* finished = messages.empty() ? nullptr : std::get_if<model::msg::ScanFinished>(&messages[0]);
        // A missing or different message becomes an error, so a success test fails on has_value
        // and a failure test on the text that does not match.
        if (finished == nullptr) return std::unexpected(std::string("no ScanFinished"));
        return finished->result;
    }
};

TEST_F(ScanJob, RecognisesTheScannedPageAndKeepsTheScannersBytes) {
    // The first line has six words and the last one three, which gives the nine of the expected
    // status.
    const auto picture = text_picture("Printing and scanning in plain language\n\nquick brown foxes", 1600);
    const auto png = encode_png(picture.rgba, picture.width, picture.height);

    auto page = scan(png);
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ(service->calls_of("scan_page").at(0).args, (std::vector<std::string>{"test:0", "600", "1", "1"}));
    EXPECT_EQ(page->status, "Recognized 9 words.");
    ASSERT_TRUE(page->text.has_value());
    EXPECT_NE(page->text->find("plain language"), std::string::npos) << *page->text;
    EXPECT_EQ(page->language, "English");
    ASSERT_TRUE(page->encoded);
    EXPECT_EQ(*page->encoded, png);
    EXPECT_EQ(page->width, picture.width);
    EXPECT_EQ(page->height, picture.height);
    ASSERT_TRUE(page->rgba);
    // PNG loses nothing, so the decoded pixels can be compared exactly with the drawn ones.
    EXPECT_EQ(*page->rgba, picture.rgba);
    EXPECT_FALSE(page->text_stale);
    EXPECT_FALSE(page->recognizing);
}

TEST_F(ScanJob, StatusLineByWhatRecognitionFound) {
    struct Case {
        const char* label;
        std::string text;
        std::string status;
        bool has_text;
    };
    const std::vector<Case> cases = {
        // No singular form: one word is still "words".
        {"one word", "Pagewell", "Recognized 1 words.", true},
        {"blank page", "", "No text was found on this page.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto picture = text_picture(c.text, 1200);
        auto page = scan(encode_png(picture.rgba, picture.width, picture.height));
        ASSERT_TRUE(page.has_value()) << page.error();
        EXPECT_EQ(page->status, c.status);
        // A blank page has no text at all, which is not the same as an empty string.
        EXPECT_EQ(page->text.has_value(), c.has_text);
        if (c.has_text) {
            EXPECT_EQ(*page->text, c.text);
        }
    }
}

TEST_F(ScanJob, WithoutTheEngineThePageStillArrives) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "empty-bin");
    const auto picture = text_picture("Pagewell", 800);
    ScopedPath path((dir.path() / "empty-bin").string());
    auto page = scan(encode_png(picture.rgba, picture.width, picture.height));
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ(page->status, "Text recognition is not installed; the scanned page is still ready.");
    EXPECT_FALSE(page->text.has_value());
    EXPECT_EQ(page->width, picture.width);
}

TEST_F(ScanJob, AFailingEngineStillLetsThePageArrive) {
    TempDir dir;
    const auto bin = fake_engine(dir, "echo 'engine fell over' >&2\nexit 3");
    const auto picture = text_picture("Pagewell", 800);
    // The folder of the fake comes first, so it is found before a real engine; the system folders
    // stay for what the script itself needs.
    ScopedPath path(bin.string() + ":/usr/bin:/bin");
    auto page = scan(encode_png(picture.rgba, picture.width, picture.height));
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ(page->status, "Text could not be recognized; the scanned page is still ready.");
    EXPECT_FALSE(page->text.has_value());
}

TEST_F(ScanJob, FailuresOfTheScannerAndOfItsBytes) {
    struct Case {
        const char* label;
        hp::Result<std::vector<std::uint8_t>> answer;
        std::string failure_prefix;
    };
    std::vector<std::uint8_t> broken = encode_png(std::vector<std::uint8_t>(64 * 64 * 4, 200), 64, 64);
    // A PNG has 8 bytes of signature and then a header chunk of 25 bytes, which ends at byte 33.
    // Cutting at 30 leaves the type recognisable and the header incomplete.
    broken.resize(30);  // the signature and a cut header
    const std::vector<Case> cases = {
        {"scanner failure passes its text on", std::unexpected(std::string("scanner jammed")), "scanner jammed"},
        {"not an image", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}, "scanner returned an invalid image: "},
        {"no bytes", std::vector<std::uint8_t>{}, "scanner returned an invalid image: "},
        {"broken image", broken, "scanner returned an invalid image: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto page = scan(c.answer);
        ASSERT_FALSE(page.has_value());
        // The scanner's own error must arrive word for word, without the prefix that is put before
        // decoding errors.
        if (!c.answer) {
            EXPECT_EQ(page.error(), c.failure_prefix);
            continue;
        }
        // The codec's own words follow the fixed start.
        EXPECT_EQ(page.error().rfind(c.failure_prefix, 0), 0u) << page.error();
        EXPECT_GT(page.error().size(), c.failure_prefix.size());
    }
}

}  // namespace
}  // namespace pagewell::jobs
