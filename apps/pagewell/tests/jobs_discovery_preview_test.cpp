/*
 * Checks that the discovery and preview jobs each send one answer through their channel, whatever
 * the service or the document gives them. Most tests run a job directly and read the channel as
 * soon as it returns, so they need no waiting. The last test starts two previews in the background
 * instead, and polls with time limits for their answers and for the helper process, because there
 * the newer pick has to end the older one's work.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "jobs/discovery.hpp"
#include "jobs/preview.hpp"
#include "jobs/start.hpp"
#include "jobs_fixtures.hpp"
#include "media/pdf/build_pdf.hpp"
#include "pagewell/testing/child_processes.hpp"
#include "pagewell/testing/hostile_files.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;

class DiscoveryJob : public WithService<> {};

TEST_F(DiscoveryJob, SendsTheServicesAnswerUnchanged) {
    using Answer = hp::Result<std::vector<hp::DiscoveredPrinter>>;
    // Covers printers with and without the last field, an empty list and an error. The empty list
    // must arrive as a success with nothing in it, not as a failure.
    const std::vector<Answer> answers = {
        std::vector<hp::DiscoveredPrinter>{{"ipps://studio.local:8631/ipp/print", "Studio printer", "Upstairs"},
                                           {"ipps://b.local/ipp/print", "B", std::nullopt}},
        std::vector<hp::DiscoveredPrinter>{},
        std::unexpected(std::string("avahi is not running")),
    };
    for (const auto& answer : answers) {
        service->set_discovered(answer);
        auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
        run_discovery(std::move(tx));
        auto messages = drain(rx);
        // The job has returned, so whatever it sent is already in the channel. An exact count
        // catches a second message as well as a missing one.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], model::SurfaceMessage(model::msg::DiscoveryFinished{answer}));
    }
}

// The optional is doubled: the outer one says whether an answer came, the inner one whether it
// holds a picture. Both kinds of absence return nullopt, but a missing answer also fails the
// expectation here, so callers can read nullopt as "no picture".
std::optional<hp::PreviewImage> preview_of(const std::filesystem::path& document) {
    auto [tx, rx] = vask_ui::channel::make_channel<std::optional<hp::PreviewImage>>();
    run_print_preview(std::move(tx), document);
    auto answer = rx.try_take();
    EXPECT_TRUE(answer.has_value()) << "the job sends exactly one answer";
    EXPECT_FALSE(rx.try_take().has_value());
    return answer ? std::move(*answer) : std::nullopt;
}

TEST(PreviewJob, DrawsEachKindOfDocumentInsideTheSquare) {
    TempDir dir;
    const auto text = text_picture("Page one of the report", 300);
    media::pdf::PdfPage page;
    page.width = 40;
    page.height = 30;
    // Three bytes for each of the 40 * 30 pixels, 3600 in all, every one 90: a plain grey page.
    page.rgb.assign(40 * 30 * 3, 90);
    page.text = "hidden words";
    const auto pdf_bytes = media::pdf::build_pdf({page});

    struct Case {
        const char* label;
        std::filesystem::path file;
    };
    // The PNG has no extension, so its kind has to be found from its contents.
    const std::vector<Case> cases = {
        {"plain text", dir.write("notes.txt", std::string("Dear printer,\nplease print this.\n"))},
        {"PNG without its extension", dir.write("picture", encode_png(text.rgba, text.width, text.height))},
        {"PDF", dir.write("report.pdf", std::vector<std::uint8_t>(pdf_bytes.begin(), pdf_bytes.end()))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto image = preview_of(c.file);
        ASSERT_TRUE(image.has_value());
        EXPECT_GT(image->width, 0u);
        EXPECT_GT(image->height, 0u);
        EXPECT_LE(image->width, preview_size);
        EXPECT_LE(image->height, preview_size);
        ASSERT_TRUE(image->bytes);
        // Four bytes per pixel with no padding between rows.
        EXPECT_EQ(image->bytes->size(), std::size_t{image->width} * image->height * 4);
    }
}

TEST(PreviewJob, NothingToDrawGivesNoPicture) {
    TempDir dir;
    std::vector<std::uint8_t> garbage(5000);
    // A fixed formula gives the same bytes on every run, so a failure can be repeated. For
    // example, i = 8 gives 1048 ^ 1 = 1049, stored as 25.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 3));
    // The broken PNG has a correct signature but stops inside the length of its first chunk, so it
    // is recognised and then fails to decode. The last two entries are a file that does not exist
    // and a folder.
    const std::vector<std::filesystem::path> documents = {
        dir.write("garbage.bin", garbage),
        dir.write("broken.png", std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}),
        dir.path() / "missing.pdf",
        dir.path(),
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.string());
        EXPECT_FALSE(preview_of(document).has_value());
    }
}

// The preview helpers this process runs now.
std::vector<pid_t> preview_helpers() {
    std::vector<pid_t> found;
    for (const auto& child : pagewell::testing::child_processes()) {
        // Linux keeps 15 characters of a process's short name, and this prefix is exactly that
        // long. Looking for a longer one could not match such a name.
        if (child.name.starts_with("pagewell-previe")) found.push_back(child.pid);
    }
    return found;
}

// Tests the condition before the clock, so something already true succeeds even with a limit of
// zero. The real wait can overrun the limit by about one sleep.
template <typename Done>
bool wait_until(Done done, std::chrono::milliseconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

using PreviewAnswer = std::optional<hp::PreviewImage>;

// The job's one answer, when it comes within `limit`.
std::optional<PreviewAnswer> answer_within(vask_ui::channel::Receiver<PreviewAnswer>& rx,
                                           std::chrono::milliseconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
        auto answer = rx.try_receive();
        // Alternative 0 holds a value. Anything else counts as "not yet" and is polled again, so a
        // sender that vanished without answering costs the full limit.
        if (auto* value = std::get_if<0>(&answer)) return std::move(*value);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(PreviewJob, ANewerPickStopsTheOlderPreview) {
    using namespace std::chrono_literals;
    TempDir dir;
    // Takes its helper to the time limit unless something stops it first.
    const auto slow = dir.path() / "slow.pdf";
    pagewell::testing::write_expanding_pdf(slow, std::uint64_t{400} << 20);
    const auto text = text_picture("Second choice", 200);
    const auto quick = dir.write("second.png", encode_png(text.rgba, text.width, text.height));

    auto [old_tx, old_rx] = vask_ui::channel::make_channel<PreviewAnswer>();
    ASSERT_TRUE(start_print_preview(std::move(old_tx), slow));
    std::vector<pid_t> old_helper;
    // The lambda also stores the list it found, for the checks below. The second pick has to wait
    // for this point: made earlier, it could stop the first preview before a helper existed, and
    // the test would prove nothing about ending one.
    ASSERT_TRUE(wait_until([&] { return !(old_helper = preview_helpers()).empty(); }, 5s));
    ASSERT_EQ(old_helper.size(), 1u);

    auto [new_tx, new_rx] = vask_ui::channel::make_channel<PreviewAnswer>();
    // Taken before the second start, so the time that call needs counts towards the two seconds as
    // well.
    const auto picked = std::chrono::steady_clock::now();
    ASSERT_TRUE(start_print_preview(std::move(new_tx), quick));

    const auto old_answer = answer_within(old_rx, 10s);
    ASSERT_TRUE(old_answer.has_value());
    // Well inside the helper's time limit of seconds: the pick ended it, not the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - picked, 2s);
    // A preview that was overtaken still answers, with no picture, so whoever waits on its channel
    // is not left hanging.
    EXPECT_FALSE(old_answer->has_value());
    // Signal 0 delivers nothing and just asks whether the process exists. An ended child that has
    // not been waited for still exists, so this passes only once the helper has been reaped too.
    EXPECT_TRUE(wait_until([&] { return ::kill(old_helper[0], 0) != 0; }, 1s)) << "the older helper still runs";

    const auto new_answer = answer_within(new_rx, 10s);
    ASSERT_TRUE(new_answer.has_value());
    // The first check says that an answer came, this one that it holds a picture: stopping the
    // older preview must not harm the newer.
    ASSERT_TRUE(new_answer->has_value());
    EXPECT_EQ((*new_answer)->bytes->size(), std::size_t{(*new_answer)->width} * (*new_answer)->height * 4);
}

}  // namespace
}  // namespace pagewell::jobs
