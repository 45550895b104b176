/*
 * Runs the recognition job on the test's thread over pages drawn by the fixtures and checks the
 * single message it sends. The plain tests use the engine found on PATH, while the fixture puts a
 * script in its place, so language choice and engine failure are tested without real recognition.
 * Both go through recognize(), which sizes the pixel buffer, runs the job and unpacks the answer.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "jobs/recognize.hpp"
#include "jobs_fixtures.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;

// `page` is the encoded buffer the message carries back, by which the caller knows which page the
// result belongs to.
struct Outcome {
    model::SharedBytes page;
    std::expected<model::msg::Recognized, std::string> result;
};

Outcome recognize(std::string language, const RgbaPicture& picture, std::size_t rgba_bytes,
                  model::SharedBytes encoded) {
    auto rgba = std::make_shared<std::vector<std::uint8_t>>(picture.rgba);
    // Cuts the copied pixels or pads them with 255 while width and height stay as drawn, which is
    // how the tests get a buffer that is too short or too long.
    rgba->resize(rgba_bytes, 255);
    auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
    run_recognition(std::move(tx), std::move(language), std::move(rgba), std::move(encoded), picture.width,
                    picture.height);
    auto messages = drain(rx);
    EXPECT_EQ(messages.size(), 1u);
    // A missing or different message becomes an error outcome, so the calling test fails on its
    // own checks and the empty list is never indexed.
    auto* finished = messages.empty() ? nullptr : std::get_if<model::msg::RecognitionFinished>(&messages[0]);
    if (finished == nullptr) return {nullptr, std::unexpected(std::string("no RecognitionFinished"))};
    return {finished->page, finished->result};
}

// Each call makes a new buffer, so comparing pointers tells two pages apart even though their
// bytes are equal.
model::SharedBytes some_encoded() { return std::make_shared<std::vector<std::uint8_t>>(3, 1); }

TEST(RecognitionJob, RecognisesThePixelsAndNamesThePageByItsBuffer) {
    const auto picture = text_picture("Straight lines of text", 1200);
    const auto encoded = some_encoded();
    // A longer buffer than the page needs is accepted.
    auto outcome = recognize("English", picture, picture.rgba.size() + 100, encoded);
    EXPECT_EQ(outcome.page, encoded);  // the same buffer, not an equal copy
    ASSERT_TRUE(outcome.result.has_value()) << outcome.result.error();
    EXPECT_EQ(outcome.result->status, "Recognized 4 words.");
    EXPECT_EQ(outcome.result->text, "Straight lines of text");
}

TEST(RecognitionJob, IncompletePixelsAndABlankPage) {
    const auto picture = text_picture("Pagewell", 600);
    // A single missing byte is enough for the job to refuse the page.
    auto short_buffer = recognize("English", picture, picture.rgba.size() - 1, some_encoded());
    EXPECT_EQ(short_buffer.result, std::unexpected(std::string("The scanned page pixels were incomplete.")));

    const auto blank = text_picture("", 600);
    auto empty = recognize("English", blank, blank.rgba.size(), some_encoded());
    // A blank page is a success with a status of its own and no text, not a failure.
    ASSERT_TRUE(empty.result.has_value()) << empty.result.error();
    EXPECT_EQ(empty.result->status, "No text was found on this page.");
    EXPECT_EQ(empty.result->text, std::nullopt);
}

// A stand-in engine that notes its arguments and answers with a fixed word table.
class RecognitionWithFakeEngine : public ::testing::Test {
protected:
    std::string engine_arguments() const {
        std::ifstream in(dir.path() / "args");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    Outcome run_with_engine(const std::string& script, const std::string& language) {
        // The script first writes its arguments to a file, replacing those of the previous run,
        // and then does what the test asks.
        const auto bin = fake_engine(dir, "echo \"$@\" > '" + (dir.path() / "args").string() + "'\n" + script);
        // The script's folder comes first so that it is found before an installed engine. The old
        // PATH returns only after recognize() has finished.
        ScopedPath path(bin.string() + ":/usr/bin:/bin");
        return recognize(language, picture, picture.rgba.size(), some_encoded());
    }

    TempDir dir;
    RgbaPicture picture = text_picture("Pagewell", 400);
};

// The doubled backslashes leave the tabs and line ends for printf to make. Both rows are words of
// the same line, so they join to "Guten Tag".
const std::string kTwoWords =
    "printf 'level\\tpage_num\\tblock_num\\tpar_num\\tline_num\\tword_num\\tleft\\ttop\\twidth\\theight\\tconf\\ttext\\n"
    "5\\t1\\t1\\t1\\t1\\t1\\t10\\t10\\t40\\t12\\t96\\tGuten\\n"
    "5\\t1\\t1\\t1\\t1\\t2\\t60\\t10\\t40\\t12\\t95\\tTag\\n'";

TEST_F(RecognitionWithFakeEngine, TheDisplayNameChoosesTheEngineLanguage) {
    struct Case {
        std::string name;
        std::string code;
    };
    // A name the job does not know, such as Klingon, falls back to eng.
    const std::vector<Case> cases = {
        {"German", "deu"}, {"French", "fra"}, {"Spanish", "spa"}, {"English", "eng"}, {"Klingon", "eng"}, {"", "eng"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = run_with_engine(kTwoWords, c.name);
        ASSERT_TRUE(outcome.result.has_value()) << outcome.result.error();
        EXPECT_EQ(outcome.result->text, "Guten Tag");
        EXPECT_EQ(outcome.result->status, "Recognized 2 words.");
        // The text around the code is part of the search, so a longer code or a second language
        // would not match.
        EXPECT_NE(engine_arguments().find(" stdout -l " + c.code + " tsv"), std::string::npos) << engine_arguments();
    }
}

TEST_F(RecognitionWithFakeEngine, AnyFailureOfTheEngineGivesOneText) {
    const std::string failed = "Text could not be recognized on this page.";
    EXPECT_EQ(run_with_engine("exit 1", "German").result, std::unexpected(failed));
    // A missing engine is not told apart here.
    TempDir empty;
    // PATH now holds only an empty folder, so no engine can be found, installed or fake.
    ScopedPath path(empty.path().string());
    EXPECT_EQ(recognize("German", picture, picture.rgba.size(), some_encoded()).result, std::unexpected(failed));
}

}  // namespace
}  // namespace pagewell::jobs
