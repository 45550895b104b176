/*
 * Exercises the path from choosing a document to printing it: messages are applied to the surface,
 * then its state, its screen and the calls recorded by the fake are checked. Where a chooser or
 * preview must be in flight, a test makes a channel, moves the receiver into the surface and keeps
 * the sender, so it decides when the answer arrives or whether the sender vanishes. An update()
 * then takes the answer. Submissions run as jobs, so tests wait for the outcome message before
 * reading the fake's calls. The last group starts a real preview helper and watches the process
 * list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

#include "dispatch_fixture.hpp"
#include "pagewell/testing/case_name.hpp"
#include "pagewell/testing/child_processes.hpp"
#include "pagewell/testing/hostile_files.hpp"
#include "pagewell/testing/temp_dir.hpp"
#include "screens/welcome_loading.hpp"

namespace pagewell::surface::testing {
namespace {

namespace portal = vask_ui::portal;

// A chooser that records every request and answers each with the same result.
struct RecordingChooser {
    // The installed callback holds this object's address, so the chooser must not be moved and
    // must outlive the requests it answers; the test using it waits for the pick to finish before
    // leaving its scope. Members are initialised before the body runs, so the callback finds a
    // ready mutex.
    explicit RecordingChooser(PickResult answer) : answer(std::move(answer)) {
        portal::install_chooser([this](const portal::PickRequest& request) {
            // The request names a chooser thread, so this may run beside the test; the lock pairs
            // with the one in seen().
            std::lock_guard lock(mutex);
            requests.push_back(request);
            // The constructor's parameter hides the member here and has already been moved from,
            // hence the explicit this->.
            return this->answer;
        });
    }
    // Returns a copy made under the lock, so the caller can inspect it while further requests
    // arrive.
    std::vector<portal::PickRequest> seen() {
        std::lock_guard lock(mutex);
        return requests;
    }
    PickResult answer;
    std::mutex mutex;
    std::vector<portal::PickRequest> requests;
};

using PrintDispatchTest = DispatchTest;

// Copies, two-sided and the preview start at values other than their defaults, so a reset that
// does not happen shows up as a failed check.
TEST_F(PrintDispatchTest, ChooseDocumentOpensTheChooserAndResetsTheChoices) {
    RecordingChooser chooser(portal::Cancelled{});
    (void)surface->copies.publish(7.0);
    (void)surface->two_sided.publish(true);
    surface->print_preview = PreviewLoading{};
    // The sender stays in the test: once the surface drops the receiver, sending reports false,
    // which is how the test sees that the old preview was abandoned.
    auto [preview_tx, preview_rx] = vask_ui::channel::make_channel<PreviewAnswer>();
    surface->preview_rx = std::move(preview_rx);
    surface->document = "/tmp/earlier.pdf";
    // The root widget's address stands for the current screen; if it is unchanged after the
    // message, the screen was not rebuilt.
    const vask_ui::widget::Widget* before = surface->root.get();

    surface->apply_message(msg::ChooseDocument{});
    EXPECT_TRUE(surface->document_pick_rx);
    EXPECT_EQ(surface->copies.get(), 1.0);
    EXPECT_FALSE(surface->two_sided.get());
    EXPECT_TRUE(std::holds_alternative<PreviewUnavailable>(surface->print_preview));
    EXPECT_FALSE(surface->preview_rx);
    EXPECT_FALSE(preview_tx.send(std::nullopt)) << "the running preview's answer goes nowhere";
    EXPECT_EQ(surface->root.get(), before);

    // The chooser answers from outside this call, so updates are repeated until the surface has
    // taken the answer and cleared its receiver.
    ASSERT_TRUE(update_until([&] { return !surface->document_pick_rx.has_value(); }));
    // A cancelled chooser leaves the earlier document in place.
    EXPECT_EQ(surface->document, std::filesystem::path("/tmp/earlier.pdf"));
    std::vector<portal::PickRequest> requests = chooser.seen();
    ASSERT_EQ(requests.size(), 1u);
    const portal::PickRequest& r = requests[0];
    EXPECT_EQ(r.mode(), portal::PickRequest::Mode::Open);
    EXPECT_EQ(r.title(), "Choose a document to print");
    EXPECT_EQ(r.accept_label(), "Choose");
    EXPECT_EQ(r.chooser_thread_name(), "pagewell-document-picker");
    ASSERT_EQ(r.filters().size(), 1u);
    EXPECT_EQ(r.filters()[0].name(), "Documents and images");
    EXPECT_EQ(r.filters()[0].mime_types(),
              (std::vector<std::string>{"application/pdf", "image/png", "image/jpeg", "text/plain"}));
    EXPECT_TRUE(r.offers_all_files());
}

// A receiver placed by hand makes the surface believe a chooser is open. The choices 4, two-sided
// and loading all differ from what a reset would give, which are 1, one-sided and unavailable.
TEST_F(PrintDispatchTest, ChooseDocumentWhileItsChooserIsOpenChangesNothing) {
    auto [pick_tx, pick_rx] = vask_ui::channel::make_channel<PickResult>();
    surface->document_pick_rx = std::move(pick_rx);
    (void)surface->copies.publish(4.0);
    (void)surface->two_sided.publish(true);
    surface->print_preview = PreviewLoading{};
    surface->apply_message(msg::ChooseDocument{});
    EXPECT_EQ(surface->copies.get(), 4.0);
    EXPECT_TRUE(surface->two_sided.get());
    EXPECT_TRUE(std::holds_alternative<PreviewLoading>(surface->print_preview));
    // Had the message replaced the receiver with a new one, this sender would have no partner and
    // send() would return false.
    EXPECT_TRUE(pick_tx.send(PickResult(portal::Cancelled{}))) << "the open chooser's receiver was kept";
}

// An empty snapshot means that no device state has arrived yet, which differs from a snapshot with
// an empty queue list. An empty chosen means that no printer may be picked.
struct PickCase {
    const char* name;
    std::optional<DeviceSnapshot> snapshot;
    std::optional<std::string> chosen;
};

class PickedDocumentTest : public DispatchTest, public ::testing::WithParamInterface<PickCase> {};

// The answer is already in the channel when update() runs, so one update must take the document,
// pick the printer and start the preview.
TEST_P(PickedDocumentTest, ChoosesThePreferredPrinterAndStartsThePreview) {
    const PickCase& c = GetParam();
    surface->snapshot = c.snapshot;
    auto [pick_tx, pick_rx] = vask_ui::channel::make_channel<PickResult>();
    surface->document_pick_rx = std::move(pick_rx);
    pick_tx.send(portal::Picked{"/nowhere/letter.txt"});
    EXPECT_TRUE(surface->update());
    EXPECT_FALSE(surface->document_pick_rx);
    EXPECT_EQ(surface->document, std::filesystem::path("/nowhere/letter.txt"));
    EXPECT_EQ(surface->chosen_printer, c.chosen);
    EXPECT_TRUE(std::holds_alternative<PreviewLoading>(surface->print_preview));
    EXPECT_TRUE(surface->preview_rx);
    // The print screen needs a snapshot; before the first one the loading screen stays.
    EXPECT_EQ(screen(), c.snapshot ? "print" : "loading");
    // The preview job answers (a missing file gives no picture).
    ASSERT_TRUE(update_until([&] { return !surface->preview_rx.has_value(); }));
    // Loading has to end even when the preview fails, otherwise the print screen would wait for a
    // picture that cannot come.
    EXPECT_TRUE(std::holds_alternative<PreviewUnavailable>(surface->print_preview));
}

// A snapshot that did arrive but whose queue query failed; the error sits in queues, so code that
// reads the list must check it first.
DeviceSnapshot failed_queues() {
    DeviceSnapshot snapshot = snapshot_of({});
    snapshot.queues = std::unexpected(std::string("down"));
    return snapshot;
}

// The default queue wins over list order: First and Second with Second as default give Second,
// while the same two without a default give First. A failed query, an empty list and a missing
// snapshot leave the printer unset, yet the document is still taken and its preview started.
INSTANTIATE_TEST_SUITE_P(
    Printers, PickedDocumentTest,
    ::testing::Values(PickCase{"QueuesFailed", failed_queues(), std::nullopt},
                      PickCase{"SecondIsDefault", snapshot_of({queue_named("First"), queue_named("Second", true)}),
                               "Second"},
                      PickCase{"NoDefault", snapshot_of({queue_named("First"), queue_named("Second")}), "First"},
                      PickCase{"NoQueues", snapshot_of({}), std::nullopt},
                      PickCase{"NoSnapshot", std::nullopt, std::nullopt}),
    pagewell::testing::CaseName{});

TEST_F(PrintDispatchTest, AFailedOrVanishedDocumentChooserShowsTheFixedNotice) {
    surface->snapshot = snapshot_of({queue_named("Studio")});
    for (bool vanish : {false, true}) {
        // Clearing the notice keeps the second pass from succeeding on the notice left by the
        // first.
        surface->notice.reset();
        auto [pick_tx, pick_rx] = vask_ui::channel::make_channel<PickResult>();
        surface->document_pick_rx = std::move(pick_rx);
        if (vanish) {
            // The sender moves into a local that dies at the end of this block, which closes the
            // channel without an answer, as when the chooser's thread ends early.
            auto gone = std::move(pick_tx);
        } else {
            pick_tx.send(portal::Failed{"portal exploded"});
        }
        EXPECT_TRUE(surface->update());
        EXPECT_FALSE(surface->document_pick_rx);
        // Both failures give the same fixed words; the portal's own text, "portal exploded", does
        // not reach the user.
        EXPECT_EQ(surface->notice,
                  (Notice{"Could not open the file picker", "Try again, or print from the document's app.", false}));
        EXPECT_EQ(screen(), "dashboard");
    }
}

TEST_F(PrintDispatchTest, PreviewAnswersBecomeReadyOrUnavailable) {
    surface->snapshot = snapshot_of({queue_named("Studio")});
    surface->document = "/tmp/a.pdf";
    // A picture 2 wide and 3 high at 4 bytes per pixel needs 2 * 3 * 4 = 24 bytes.
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(2 * 3 * 4, 9));
    {
        auto [tx, rx] = vask_ui::channel::make_channel<PreviewAnswer>();
        surface->preview_rx = std::move(rx);
        tx.send(hp::PreviewImage{pixels, 2, 3});
        EXPECT_TRUE(surface->update());
        auto* ready = std::get_if<PreviewReady>(&surface->print_preview);
        ASSERT_NE(ready, nullptr);
        // This compares shared pointers, not contents: the preview must hold the very buffer that
        // was sent instead of a copy.
        EXPECT_EQ(ready->bytes, pixels);
        EXPECT_EQ(ready->width, 2u);
        EXPECT_EQ(ready->height, 3u);
        EXPECT_FALSE(surface->preview_rx);
        EXPECT_EQ(screen(), "print");
    }
    // An answer without a picture and a sender that disappears must end alike. Loading is set
    // again in each pass so that the result cannot be left over from the one before.
    for (bool vanish : {false, true}) {
        surface->print_preview = PreviewLoading{};
        auto [tx, rx] = vask_ui::channel::make_channel<PreviewAnswer>();
        surface->preview_rx = std::move(rx);
        if (vanish) {
            auto gone = std::move(tx);
        } else {
            tx.send(std::nullopt);
        }
        EXPECT_TRUE(surface->update());
        EXPECT_TRUE(std::holds_alternative<PreviewUnavailable>(surface->print_preview));
        EXPECT_FALSE(surface->preview_rx);
    }
}

// The expected count is text because the fake records call arguments as strings.
struct CopiesCase {
    const char* name;
    double copies;
    std::string printed;
};

class SubmitCopiesTest : public DispatchTest, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(SubmitCopiesTest, CopiesAreClampedAndRoundedToEven) {
    surface->document = "/tmp/report.pdf";
    surface->chosen_printer = "Front_desk";
    (void)surface->copies.publish(GetParam().copies);
    (void)surface->two_sided.publish(true);
    surface->apply_message(msg::SubmitPrint{});
    // The print call is made by a job, so its outcome is awaited before the recorded calls are
    // read; reading earlier could find none.
    std::optional<SurfaceMessage> outcome = wait_for_message();
    ASSERT_TRUE(outcome);
    std::vector<hp::testing::FakeCall> calls = fake->calls_of("print_document");
    ASSERT_EQ(calls.size(), 1u);
    // The arguments are the printer, the path, the copies and the two-sided flag, in that order.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"Front_desk", "/tmp/report.pdf", GetParam().printed, "true"}));
}

INSTANTIATE_TEST_SUITE_P(
    Copies, SubmitCopiesTest,
    ::testing::Values(CopiesCase{"ZeroBecomesOne", 0.0, "1"}, CopiesCase{"TooManyBecomeTheMost", 150.0, "99"},
                      CopiesCase{"TwoAndAHalfRoundsDownToEven", 2.5, "2"},
                      CopiesCase{"ThreeAndAHalfRoundsUpToEven", 3.5, "4"},
                      CopiesCase{"OneAndAHalfRoundsUpToEven", 1.5, "2"},
                      CopiesCase{"FractionRoundsToNearest", 98.7, "99"},
                      CopiesCase{"NotANumberBecomesOne", std::nan(""), "1"},
                      CopiesCase{"InfinityBecomesTheMost", std::numeric_limits<double>::infinity(), "99"},
                      CopiesCase{"MinusInfinityBecomesOne", -std::numeric_limits<double>::infinity(), "1"}),
    pagewell::testing::CaseName{});

TEST_F(PrintDispatchTest, SubmitPrintForgetsTheChoicesKeepsCopiesAndReportsByName) {
    // The byte 0xff cannot occur in UTF-8, so this name cannot be shown as text and the notice
    // must fall back to "Document".
    const std::string bad_name = std::string("scan-") + '\xff' + ".pdf";
    struct Case {
        std::filesystem::path document;
        std::string name;
    };
    for (const Case& c : {Case{"/tmp/Quarterly report.pdf", "Quarterly report.pdf"},
                          Case{std::filesystem::path("/tmp") / bad_name, "Document"}}) {
        fake->clear_calls();
        surface->document = c.document;
        surface->chosen_printer = "Front_desk";
        surface->print_preview = PreviewLoading{};
        (void)surface->copies.publish(3.0);
        surface->apply_message(msg::SubmitPrint{});
        // The choices are gone before the outcome arrives, so the job must work from its own copy
        // of the document and printer. Copies survive for the next document.
        EXPECT_FALSE(surface->document);
        EXPECT_FALSE(surface->chosen_printer);
        EXPECT_TRUE(std::holds_alternative<PreviewUnavailable>(surface->print_preview));
        EXPECT_EQ(surface->copies.get(), 3.0);
        std::optional<SurfaceMessage> outcome = wait_for_message();
        ASSERT_TRUE(outcome);
        // The notice shows the file name without its folder, and the queue name with a space for
        // the underscore: Front_desk becomes "Front desk".
        EXPECT_EQ(std::get<msg::OperationFinished>(*outcome).notice,
                  (Notice{"Document sent to printer", c.name + " was sent to Front desk.", true}));
    }
    // With an error as the fake's status the submission fails; the notice names the document but
    // leaves out the reason "jammed".
    fake->set_status(std::unexpected(std::string("jammed")));
    surface->document = "/tmp/x.pdf";
    surface->chosen_printer = "Front_desk";
    surface->apply_message(msg::SubmitPrint{});
    std::optional<SurfaceMessage> outcome = wait_for_message();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(std::get<msg::OperationFinished>(*outcome).notice,
              (Notice{"Could not print document", "x.pdf was not sent. Check the printer and try again.", false}));
}

// Each pass supplies one half of the pair. The first pass must leave both empty, or the second
// would hold a document as well and really print.
TEST_F(PrintDispatchTest, SubmitPrintWithoutADocumentOrPrinterForgetsBoth) {
    for (bool with_document : {true, false}) {
        if (with_document) {
            surface->document = "/tmp/a.pdf";
        } else {
            surface->chosen_printer = "Studio";
        }
        surface->apply_message(msg::SubmitPrint{});
        EXPECT_FALSE(surface->document);
        EXPECT_FALSE(surface->chosen_printer);
    }
    // Absence cannot be awaited, so a wrongly started job gets 20 ms to post its message before
    // the checks for none.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(surface->message_rx.try_take());
    EXPECT_TRUE(fake->calls_of("print_document").empty());
}

// The printer is remembered either way. Without a document the screen stays at "loading", where
// the fixture began, although a snapshot is present.
TEST_F(PrintDispatchTest, SelectPrinterShowsThePrintScreenOnlyWithADocument) {
    surface->snapshot = snapshot_of({queue_named("A"), queue_named("B")});
    surface->apply_message(msg::SelectPrinter{"B"});
    EXPECT_EQ(surface->chosen_printer, "B");
    EXPECT_EQ(screen(), "loading");
    surface->document = "/tmp/a.pdf";
    surface->apply_message(msg::SelectPrinter{"A"});
    EXPECT_EQ(surface->chosen_printer, "A");
    EXPECT_EQ(screen(), "print");
}

// Cancelling resets copies and two-sided too, unlike submitting, which keeps the copies.
TEST_F(PrintDispatchTest, CancelPrintAbandonsEverything) {
    surface->snapshot = snapshot_of({queue_named("A")});
    surface->document = "/tmp/a.pdf";
    surface->chosen_printer = "A";
    surface->print_preview = PreviewLoading{};
    auto [tx, rx] = vask_ui::channel::make_channel<PreviewAnswer>();
    surface->preview_rx = std::move(rx);
    (void)surface->copies.publish(5.0);
    (void)surface->two_sided.publish(true);
    surface->apply_message(msg::CancelPrint{});
    EXPECT_FALSE(surface->document);
    EXPECT_FALSE(surface->chosen_printer);
    EXPECT_FALSE(surface->preview_rx);
    EXPECT_TRUE(std::holds_alternative<PreviewUnavailable>(surface->print_preview));
    EXPECT_EQ(surface->copies.get(), 1.0);
    EXPECT_FALSE(surface->two_sided.get());
    EXPECT_EQ(screen(), "dashboard");
}

// Whether a preview helper of this process is running, once `wanted` holds or after 2 s.
bool helper_running_becomes(bool wanted) {
    // The steady clock is immune to changes of the system time, which could otherwise stretch or
    // cut the 2 s limit.
    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        bool running = false;
        // The compared name has 15 characters, the longest process name Linux keeps, so the
        // helper's name appears cut off here.
        for (const auto& child : pagewell::testing::child_processes()) running |= child.name == "pagewell-previe";
        // Returns what was last seen, not whether the wait succeeded: after a timeout the result
        // is the opposite of wanted. Callers therefore expect true when waiting for true and false
        // when waiting for false.
        if (running == wanted || std::chrono::steady_clock::now() - began > std::chrono::seconds(2)) return running;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

struct LeaveCase {
    const char* name;
    // Takes the owning pointer by reference so that a case can destroy the surface as well as send
    // it a message.
    std::function<void(std::unique_ptr<Pagewell>&)> leave;
};
// Lets GoogleTest print a failing case by its name; it has no readable form for the std::function
// inside.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingThePreview : public DispatchTest, public ::testing::WithParamInterface<LeaveCase> {};

// The document keeps its helper drawing to the time limit; leaving the print screen (or closing
// the window) ends it well before that.
TEST_P(LeavingThePreview, StopsTheRunningHelper) {
    pagewell::testing::TempDir dir;
    const std::filesystem::path document = dir.path() / "expanding.pdf";
    // 400 << 20 is 419,430,400 bytes, that is 400 MiB.
    pagewell::testing::write_expanding_pdf(document, std::uint64_t{400} << 20);
    surface->snapshot = snapshot_of({queue_named("A")});
    auto [pick_tx, pick_rx] = vask_ui::channel::make_channel<PickResult>();
    surface->document_pick_rx = std::move(pick_rx);
    pick_tx.send(portal::Picked{document});
    ASSERT_TRUE(surface->update());
    ASSERT_EQ(screen(), "print");
    // The helper must be seen running first; without this, a helper that never started would pass
    // the check below.
    ASSERT_TRUE(helper_running_becomes(true)) << "the preview's helper never started";

    // The surface may be null after this call, so nothing below may use it.
    GetParam().leave(surface);
    EXPECT_FALSE(helper_running_becomes(false)) << "the helper still draws for a print screen that is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, LeavingThePreview,
    ::testing::Values(LeaveCase{"Cancel", [](auto& s) { s->apply_message(msg::CancelPrint{}); }},
                      LeaveCase{"WindowCloses", [](auto& s) { s.reset(); }}),
    pagewell::testing::CaseName{});

}  // namespace
}  // namespace pagewell::surface::testing
