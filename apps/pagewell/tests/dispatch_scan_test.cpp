/*
 * Exercises scanning from capture through review to saving, mostly by applying messages and
 * comparing the surface's state, screen name and fake calls. The surface holds the list of pages,
 * the index under review and a separate copy of the shown page, and many tests check that these
 * three stay in step. Scans, text recognition and rotation answer later, through messages or
 * updates, and a page is matched to its answer by the identity of its encoded buffer. Clipboard
 * and file chooser are process-wide hooks, which the tests replace with their own functions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "dispatch_fixture.hpp"
#include "jobs/page_edit.hpp"
#include "vask_ui/portal/clipboard.hpp"

namespace pagewell::surface::testing {
namespace {

namespace portal = vask_ui::portal;
using jobs::encode_png;
using jobs::Picture;
using vask_ui::widget::image_crop::CropSelection;

// The snapshot lists two scanners, so a test can tell the first one, chosen by default, from one
// chosen on purpose. The helpers set up a review by writing to the surface directly.
class ScanDispatchTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        surface->snapshot = snapshot_of({queue_named("A")}, {}, {{"scan:1", "Desk"}, {"scan:2", "Hall"}});
    }
    // Pages whose statuses name them "p0", "p1", ...; the review is on `index`.
    void review(std::size_t count, std::size_t index) {
        // No message is applied here, so the screen stays as it was until the test sends one;
        // tests rely on this to see whether a message redrew the screen.
        surface->pages.clear();
        for (std::size_t i = 0; i < count; ++i) surface->pages.push_back(page_of(2, 2, "p" + std::to_string(i)));
        surface->page_index = index;
        // An index past the end gives no shown page, so review(0, 0) means an empty document.
        surface->current_page = copy_shown_page(index < count ? &surface->pages[index] : nullptr);
    }
    // The statuses serve as page names, so a whole arrangement can be compared at once, for
    // instance {"p0", "p2", "p1"} after a move.
    std::vector<std::string> order() const {
        std::vector<std::string> statuses;
        for (const ScannedPage& page : surface->pages) statuses.push_back(page.status);
        return statuses;
    }
};

TEST_F(ScanDispatchTest, OpenScanAfterBackToPagewellKeepsThePagesAndReviewsThePageThatWasShown) {
    review(2, 1);
    // A copy taken beforehand, so that both the pages and their order can be compared after the
    // round trip.
    const std::vector<ScannedPage> pages = surface->pages;
    surface->notice = Notice{"t", "b", true};
    surface->scanning = true;
    surface->apply_message(msg::ShowDashboard{});
    surface->apply_message(msg::OpenScan{});
    EXPECT_EQ(surface->pages, pages);
    EXPECT_EQ(surface->page_index, 1u);
    EXPECT_EQ(surface->current_page, pages[1]);
    EXPECT_FALSE(surface->notice);
    EXPECT_FALSE(surface->scanning);
    // No scanner had been chosen, so opening the scan screen took the first in the snapshot.
    EXPECT_EQ(surface->chosen_scanner, "scan:1");
    EXPECT_EQ(screen(), "scan review");

    // A failed scanner query and an empty list are different values but must both leave no scanner
    // chosen, even though "scan:1" was chosen before.
    for (auto scanners : {std::expected<std::vector<hp::ScannerDevice>, std::string>(std::unexpected("down")),
                          std::expected<std::vector<hp::ScannerDevice>, std::string>(std::vector<hp::ScannerDevice>{})}) {
        surface->snapshot->scanners = scanners;
        surface->apply_message(msg::OpenScan{});
        EXPECT_FALSE(surface->chosen_scanner);
    }
    // The id is taken as given: the snapshot lists no scanner at this point, yet "scan:2" is kept.
    surface->apply_message(msg::SelectScanner{"scan:2"});
    EXPECT_EQ(surface->chosen_scanner, "scan:2");

    // Without pages there is nothing to review: capture.
    review(0, 0);
    surface->apply_message(msg::OpenScan{});
    EXPECT_FALSE(surface->current_page);
    EXPECT_EQ(screen(), "scan capture");
}

// What happens to the document between its save and the next OpenScan.
struct AfterSaveCase {
    const char* name;
    bool saved;                          // the save wrote the file
    // A plain function pointer, so the cases can use lambdas only if these capture nothing.
    void (*change)(std::vector<ScannedPage>& pages);
    std::size_t pages_after;             // 0: a new, empty document
};
// Makes GoogleTest show the case's name in place of the raw contents of the struct.
void PrintTo(const AfterSaveCase& c, std::ostream* out) { *out << c.name; }

class OpenScanAfterASave : public ScanDispatchTest, public ::testing::WithParamInterface<AfterSaveCase> {};

TEST_P(OpenScanAfterASave, StartsANewDocumentOnlyWhenTheShownOneIsSafeInItsFile) {
    const AfterSaveCase& c = GetParam();
    review(3, 2);
    // These are the pages' own shared buffers, not copies, because the surface recognises a saved
    // page by its buffer.
    std::vector<SharedBytes> written;
    for (const ScannedPage& page : surface->pages) written.push_back(page.encoded);
    const Notice outcome{c.saved ? "Scanned document saved" : "Could not save scanned document", "", c.saved};
    // A failed save reports an empty list of written buffers, so it can never match the three
    // pages still open.
    surface->apply_message(msg::DocumentSaveFinished{outcome, c.saved ? written : std::vector<SharedBytes>{}});
    EXPECT_EQ(surface->notice, outcome);
    EXPECT_EQ(screen(), "scan review");
    // Edits the list behind the surface's back, without a message; the surface has to notice the
    // difference when the scan screen opens.
    c.change(surface->pages);
    surface->apply_message(msg::ShowDashboard{});
    surface->apply_message(msg::OpenScan{});
    EXPECT_EQ(surface->pages.size(), c.pages_after);
    EXPECT_EQ(screen(), c.pages_after == 0 ? "scan capture" : "scan review");
    if (c.pages_after > 0) {
        // The review was on index 2 and is pulled back when the list got shorter: with 2 pages it
        // becomes min(2, 1) = 1. With 4 pages it stays 2, so the page added last is not the one
        // shown.
        EXPECT_EQ(surface->current_page, surface->pages[std::min<std::size_t>(2, c.pages_after - 1)]);
    }
}

// The document is dropped only if the pages are still the written buffers, in the same number and
// order. An added, removed, reordered or edited page keeps what is there, as does a failed save.
INSTANTIATE_TEST_SUITE_P(
    Documents, OpenScanAfterASave,
    ::testing::Values(
        AfterSaveCase{"SavedAndUnchanged", true, [](std::vector<ScannedPage>&) {}, 0},
        AfterSaveCase{"SaveFailed", false, [](std::vector<ScannedPage>&) {}, 3},
        AfterSaveCase{"APageScannedSince", true, [](std::vector<ScannedPage>& p) { p.push_back(page_of(2, 2)); }, 4},
        AfterSaveCase{"APageRemovedSince", true, [](std::vector<ScannedPage>& p) { p.pop_back(); }, 2},
        AfterSaveCase{"PagesReorderedSince", true, [](std::vector<ScannedPage>& p) { std::swap(p[0], p[1]); }, 3},
        AfterSaveCase{"APageEditedSince", true,
                      [](std::vector<ScannedPage>& p) {
                          // The bytes stay equal but live in a new buffer, which is enough to
                          // count as an edit: identity decides, not content.
                          p[1].encoded = std::make_shared<const std::vector<std::uint8_t>>(*p[1].encoded);
                      },
                      3}),
    [](const ::testing::TestParamInfo<AfterSaveCase>& info) { return std::string(info.param.name); });

// The fixture chooses no scanner. The screen staying at "loading" shows that the request ended
// before any redraw.
TEST_F(ScanDispatchTest, StartScanNeedsAScanner) {
    surface->apply_message(msg::StartScan{});
    EXPECT_FALSE(surface->scanning);
    EXPECT_EQ(screen(), "loading");
    EXPECT_TRUE(fake->calls_of("scan_page").empty());
}

// The first three values are positions in the segmented controls; scan_args is what the fake
// should then receive, as text.
struct SettingsCase {
    std::uint64_t resolution, color, source;
    std::vector<std::string> scan_args;
};

class StartScanTest : public ScanDispatchTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(StartScanTest, SegmentIndexesBecomeScanSettings) {
    const SettingsCase& c = GetParam();
    surface->chosen_scanner = "scan:2";
    (void)surface->resolution_index.publish(c.resolution);
    (void)surface->color_index.publish(c.color);
    (void)surface->source_index.publish(c.source);
    (void)surface->language_index.publish(9);
    surface->apply_message(msg::StartScan{});
    EXPECT_TRUE(surface->scanning);
    EXPECT_EQ(screen(), "scan capture");
    // The fake scanner fails, so the job answers at once with a failure.
    std::optional<SurfaceMessage> answer = wait_for_message();
    ASSERT_TRUE(answer);
    // The type of the answer is checked as well, since other jobs report through the same channel.
    ASSERT_TRUE(std::holds_alternative<msg::ScanFinished>(*answer));
    std::vector<hp::testing::FakeCall> calls = fake->calls_of("scan_page");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, c.scan_args);
}

// The arguments are the scanner, resolution, color and source. Positions 0, 1 and 2 give 150, 300
// and 600, and a position outside the range falls back: 5 gives 300, color 7 and source 3 give 0.
// The unknown language 9 does not disturb the call.
INSTANTIATE_TEST_SUITE_P(Settings, StartScanTest,
                         ::testing::Values(SettingsCase{0, 1, 2, {"scan:2", "150", "1", "2"}},
                                           SettingsCase{1, 2, 1, {"scan:2", "300", "2", "1"}},
                                           SettingsCase{2, 0, 0, {"scan:2", "600", "0", "0"}},
                                           SettingsCase{5, 7, 3, {"scan:2", "300", "0", "0"}}));

TEST_F(ScanDispatchTest, AnUnknownLanguageIndexScansInEnglish) {
    // The scan result must be a real PNG, because this test needs the job to succeed and deliver a
    // page.
    auto png = encode_png(Picture{page_of(16, 16).rgba, 16, 16});
    ASSERT_TRUE(png) << png.error();
    // The first star opens the expected, the second the shared buffer; the fake gets its own copy
    // of the bytes.
    fake->set_scan_result(std::vector<std::uint8_t>(**png));
    surface->chosen_scanner = "scan:1";
    (void)surface->language_index.publish(9);
    surface->apply_message(msg::StartScan{});
    std::optional<SurfaceMessage> answer = wait_for_message();
    ASSERT_TRUE(answer);
    auto& finished = std::get<msg::ScanFinished>(*answer);
    ASSERT_TRUE(finished.result) << finished.result.error();
    // Position 9 names no language, and the page records the fallback that was used.
    EXPECT_EQ(finished.result->language, "English");
}

TEST_F(ScanDispatchTest, ScanFinishedAppendsAndReviewsThePageOrShowsTheFailure) {
    review(1, 0);
    surface->scanning = true;
    (void)surface->crop.publish(CropSelection{0.2, 0.2, 0.8, 0.8});
    // The notice stands for something the user did while the scanner was running; a finished scan
    // must not wipe it.
    const Notice kept{"Text copied", "Paste the recognized text into any app.", true};
    surface->notice = kept;
    surface->apply_message(msg::ScanFinished{page_of(3, 3, "new")});
    EXPECT_FALSE(surface->scanning);
    EXPECT_EQ(order(), (std::vector<std::string>{"p0", "new"}));
    EXPECT_EQ(surface->page_index, 1u);
    EXPECT_EQ(surface->current_page->status, "new");
    // A crop drawn on the former page would cut the new one in the wrong place, so the selection
    // returns to the whole page.
    EXPECT_EQ(surface->crop.get(), (CropSelection{0, 0, 1, 1}));
    EXPECT_EQ(surface->notice, kept);
    EXPECT_EQ(screen(), "scan review");

    surface->scanning = true;
    // A failed scan adds no page and replaces the notice. The driver's text "sane: jammed" is left
    // out of it.
    surface->apply_message(msg::ScanFinished{std::unexpected(std::string("sane: jammed"))});
    EXPECT_FALSE(surface->scanning);
    EXPECT_EQ(surface->pages.size(), 2u);
    EXPECT_EQ(surface->notice,
              (Notice{"Could not scan this page",
                      "Check that the scanner is connected and the paper is positioned, then try again.", false}));
}

// order and new_index describe the list after the message; reviewing tells whether a page is still
// shown then.
struct MoveCase {
    const char* name;
    SurfaceMessage message;
    std::size_t count, index;
    std::vector<std::string> order;
    std::size_t new_index;
    bool reviewing;
};

class PageMoveTest : public ScanDispatchTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PageMoveTest, MovesRefreshTheCopyAndResetTheCrop) {
    const MoveCase& c = GetParam();
    review(c.count, c.index);
    // Spoils only the copy. Comparing it with the list afterwards proves that it was taken afresh,
    // even where the move itself changed nothing.
    if (surface->current_page) surface->current_page->status = "stale copy";
    (void)surface->crop.publish(CropSelection{0.1, 0.1, 0.6, 0.6});
    surface->apply_message(c.message);
    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(surface->page_index, c.new_index);
    // Asserted, not just expected, because the next check dereferences the copy.
    ASSERT_EQ(surface->current_page.has_value(), c.reviewing);
    if (c.reviewing) {
        EXPECT_EQ(*surface->current_page, surface->pages[c.new_index]);
    }
    EXPECT_EQ(surface->crop.get(), (CropSelection{0, 0, 1, 1}));
    EXPECT_EQ(screen(), c.reviewing ? "scan review" : "scan capture");
}

// The index follows a moved page: Earlier on the third of three turns p0 p1 p2 into p0 p2 p1 and
// index 2 into 1. Removing the middle page keeps index 1, which now means p2, while removing the
// last steps back from 2 to 1. At either end, and with no pages, the message leaves list and index
// alone.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageMoveTest,
    ::testing::Values(MoveCase{"PreviousAtStart", msg::PreviousPage{}, 2, 0, {"p0", "p1"}, 0, true},
                      MoveCase{"Previous", msg::PreviousPage{}, 3, 2, {"p0", "p1", "p2"}, 1, true},
                      MoveCase{"NextAtEnd", msg::NextPage{}, 2, 1, {"p0", "p1"}, 1, true},
                      MoveCase{"Next", msg::NextPage{}, 2, 0, {"p0", "p1"}, 1, true},
                      MoveCase{"EarlierAtStart", msg::MovePageEarlier{}, 2, 0, {"p0", "p1"}, 0, true},
                      MoveCase{"Earlier", msg::MovePageEarlier{}, 3, 2, {"p0", "p2", "p1"}, 1, true},
                      MoveCase{"LaterAtEnd", msg::MovePageLater{}, 2, 1, {"p0", "p1"}, 1, true},
                      MoveCase{"Later", msg::MovePageLater{}, 3, 0, {"p1", "p0", "p2"}, 1, true},
                      MoveCase{"RemoveOnly", msg::RemovePage{}, 1, 0, {}, 0, false},
                      MoveCase{"RemoveLast", msg::RemovePage{}, 3, 2, {"p0", "p1"}, 1, true},
                      MoveCase{"RemoveMiddle", msg::RemovePage{}, 3, 1, {"p0", "p2"}, 1, true},
                      MoveCase{"RemoveNothing", msg::RemovePage{}, 0, 0, {}, 0, false}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// Capture needs no shown page, so the copy is cleared while the list keeps both pages for the new
// one to join.
TEST_F(ScanDispatchTest, ScanAnotherPageKeepsThePagesAndLeavesReview) {
    review(2, 1);
    surface->notice = Notice{"t", "b", true};
    surface->apply_message(msg::ScanAnotherPage{});
    EXPECT_FALSE(surface->current_page);
    EXPECT_FALSE(surface->notice);
    EXPECT_EQ(surface->pages.size(), 2u);
    EXPECT_EQ(screen(), "scan capture");
}

TEST_F(ScanDispatchTest, CopyRecognizedTextCopiesTheTrimmedTextOnly) {
    std::vector<std::string> copied;
    std::mutex mutex;
    // The function refers to locals of this test, so it has to be uninstalled before they go out
    // of scope; the last line does that.
    vask_ui::text_selection::install_clipboard([&](std::string text) {
        std::lock_guard lock(mutex);
        copied.push_back(std::move(text));
        return true;
    });
    review(1, 0);
    // Text of nothing but white space counts as no text. No notice appears and the screen stays at
    // "loading", so the message was ignored altogether.
    for (std::optional<std::string> text : {std::optional<std::string>(" \n\t "), std::optional<std::string>()}) {
        surface->current_page->text = text;
        surface->apply_message(msg::CopyRecognizedText{});
        EXPECT_FALSE(surface->notice);
        EXPECT_EQ(screen(), "loading");
    }
    // The text is set on the shown copy alone, so the copy is what the message reads. Trimming
    // removes the outer blanks and line breaks but keeps the break inside the text.
    surface->current_page->text = "  Dear Sam,\nthanks.\n ";
    surface->apply_message(msg::CopyRecognizedText{});
    EXPECT_EQ(vask_ui::text_selection::last_copied_text(), "Dear Sam,\nthanks.");
    EXPECT_EQ(surface->notice, (Notice{"Text copied", "Paste the recognized text into any app.", true}));
    EXPECT_EQ(screen(), "scan review");
    vask_ui::text_selection::install_clipboard(nullptr);
}

TEST_F(ScanDispatchTest, ACopyThatDoesNotReachTheClipboardSaysSoInsteadOfTextCopied) {
    struct Case {
        // A null function stands for a desktop without a clipboard, as opposed to one that is
        // present and refuses.
        const char* name;
        std::function<bool(std::string)> clipboard;
    };
    const std::vector<Case> cases = {
        {"the clipboard refuses", [](std::string) { return false; }},
        {"there is no clipboard", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vask_ui::text_selection::install_clipboard(c.clipboard);
        review(1, 0);
        surface->notice.reset();
        // The text differs per case, so the check on the last copied text below cannot be confused
        // by an earlier copy.
        surface->current_page->text = "Never copied, " + std::string(c.name);
        surface->apply_message(msg::CopyRecognizedText{});
        EXPECT_EQ(surface->notice,
                  (Notice{"Could not copy the text", "The clipboard is not available. Try again.", false}));
        EXPECT_NE(vask_ui::text_selection::last_copied_text(), *surface->current_page->text);
        EXPECT_EQ(screen(), "scan review");
        // Reads the title from the widget tree, which shows that the notice was drawn and not
        // merely stored.
        EXPECT_EQ(banner_title(*surface->root), "Could not copy the text");
    }
    // The hook outlives the test, so it is cleared for the tests that follow.
    vask_ui::text_selection::install_clipboard(nullptr);
}

// Answers each request with a cancel, so the save tests see what was asked for without writing a
// file. The callback keeps this object's address, so the object must stay in place until its picks
// are answered.
struct RecordingChooser {
    RecordingChooser() {
        portal::install_chooser([this](const portal::PickRequest& request) {
            std::lock_guard lock(mutex);
            requests.push_back(request);
            return PickResult(portal::Cancelled{});
        });
    }
    std::vector<portal::PickRequest> seen() {
        std::lock_guard lock(mutex);
        return requests;
    }
    std::mutex mutex;
    std::vector<portal::PickRequest> requests;
};

// With no pages neither save opens a chooser. The two later openings are each run to their end
// before the next step, since a pending one blocks the other.
TEST_F(ScanDispatchTest, SaveChoosersOpenOnlyWhenThereIsSomethingToSaveAndNoneIsOpen) {
    RecordingChooser chooser;
    surface->apply_message(msg::SaveScannedPage{});
    surface->apply_message(msg::SaveScannedDocument{});
    EXPECT_FALSE(surface->save_pick_rx);

    review(2, 0);
    const vask_ui::widget::Widget* before = surface->root.get();
    surface->apply_message(msg::SaveScannedPage{});
    EXPECT_TRUE(surface->save_pick_rx);
    // One receiver serves both kinds of save; this flag tells which one the answer belongs to, so
    // a refused second request must not change it.
    EXPECT_FALSE(surface->save_as_document);
    surface->apply_message(msg::SaveScannedDocument{});  // one chooser at a time
    EXPECT_FALSE(surface->save_as_document);
    EXPECT_EQ(surface->root.get(), before);
    ASSERT_TRUE(update_until([&] { return !surface->save_pick_rx.has_value(); }));

    // Saving the document needs pages but no shown page, so it must also work while the next page
    // is being captured.
    surface->current_page.reset();
    surface->apply_message(msg::SaveScannedDocument{});
    EXPECT_TRUE(surface->save_as_document);
    ASSERT_TRUE(update_until([&] { return !surface->save_pick_rx.has_value(); }));

    std::vector<portal::PickRequest> requests = chooser.seen();
    // Two requests for five messages: the two without pages and the one sent while a chooser was
    // open asked nothing.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].mode(), portal::PickRequest::Mode::Save);
    EXPECT_EQ(requests[0].title(), "Save scanned page");
    EXPECT_EQ(requests[0].accept_label(), "Save");
    EXPECT_EQ(requests[0].suggested_name(), "Scanned page.png");
    EXPECT_EQ(requests[0].chooser_thread_name(), "pagewell-scan-save-picker");
    EXPECT_EQ(requests[1].title(), "Save scanned document");
    EXPECT_EQ(requests[1].accept_label(), "Save");
    EXPECT_EQ(requests[1].suggested_name(), "Scanned document.pdf");
    EXPECT_EQ(requests[1].chooser_thread_name(), "pagewell-scan-document-save-picker");
}

TEST_F(ScanDispatchTest, RecognizePageMarksThePageAndRunsOnce) {
    review(1, 0);
    surface->apply_message(msg::RecognizePage{});
    EXPECT_TRUE(surface->pages[0].recognizing);
    // The flag is set on the page and on its copy, because the review screen shows the copy.
    EXPECT_TRUE(surface->current_page->recognizing);
    EXPECT_EQ(screen(), "scan review");
    const vask_ui::widget::Widget* before = surface->root.get();
    surface->apply_message(msg::RecognizePage{});  // already running: nothing
    EXPECT_EQ(surface->root.get(), before);
    std::optional<SurfaceMessage> answer = wait_for_message();
    ASSERT_TRUE(answer);
    auto* finished = std::get_if<msg::RecognitionFinished>(&*answer);
    ASSERT_NE(finished, nullptr);
    // The answer carries the buffer it was made from, and the surface uses that pointer to find
    // the page again.
    EXPECT_EQ(finished->page, surface->pages[0].encoded);
    EXPECT_FALSE(surface->message_rx.try_take());
}

TEST_F(ScanDispatchTest, RecognitionResultsFindTheirPageByItsBuffer) {
    review(2, 0);
    surface->pages[1].recognizing = true;
    surface->pages[1].text_stale = true;
    // Equal bytes in another buffer name no page.
    auto lookalike = std::make_shared<const std::vector<std::uint8_t>>(*surface->pages[1].encoded);
    const vask_ui::widget::Widget* before = surface->root.get();
    // Without a matching buffer the result is dropped whole: no redraw, and the page goes on
    // waiting for its own answer.
    surface->apply_message(msg::RecognitionFinished{lookalike, msg::Recognized{"x", "Recognized 1 words."}});
    EXPECT_EQ(surface->root.get(), before);
    EXPECT_TRUE(surface->pages[1].recognizing);

    surface->apply_message(
        msg::RecognitionFinished{surface->pages[1].encoded, msg::Recognized{"hello there", "Recognized 2 words."}});
    // A good result sets text and status and clears both flags, although page 1 is not the page
    // under review.
    EXPECT_EQ(surface->pages[1].text, "hello there");
    EXPECT_EQ(surface->pages[1].status, "Recognized 2 words.");
    EXPECT_FALSE(surface->pages[1].text_stale);
    EXPECT_FALSE(surface->pages[1].recognizing);
    EXPECT_EQ(surface->current_page->status, "p0") << "another page's result leaves the copy alone";

    surface->pages[0].recognizing = true;
    surface->pages[0].text_stale = true;
    surface->current_page.reset();
    // Here the engine's message becomes the body of the notice, unlike a failed scan, whose cause
    // is withheld.
    surface->apply_message(msg::RecognitionFinished{surface->pages[0].encoded, std::unexpected(std::string("engine gone"))});
    EXPECT_FALSE(surface->pages[0].recognizing);
    // The page stops waiting but its text remains marked as outdated, since nothing replaced it.
    EXPECT_TRUE(surface->pages[0].text_stale);
    EXPECT_EQ(surface->notice, (Notice{"Text was not updated", "engine gone", false}));
    ASSERT_TRUE(surface->current_page) << "the page at the index is reviewed again";
    EXPECT_EQ(screen(), "scan review");
}

TEST_F(ScanDispatchTest, ARecognitionForAPageRotatedMeanwhileIsDropped) {
    review(1, 0);
    // A page that is not square, so that a rotation changes its shape: 6 by 4 becomes 4 by 6.
    surface->pages[0] = page_of(6, 4);
    surface->apply_message(msg::RecognizePage{});
    // Keeps the buffer from before the rotation, so that a late answer can be addressed to it.
    const SharedBytes recognized = surface->pages[0].encoded;
    surface->apply_message(msg::RotatePage{});
    // The rotation lands first (the recognition job's own answer may come before or after it).
    ASSERT_TRUE(update_until([&] { return surface->pages[0].editing == PageEdit::None; }));
    surface->apply_message(msg::RecognitionFinished{recognized, msg::Recognized{"old", "Recognized 1 words."}});
    // The rotated page has a new buffer, so the old answer finds no page; its words would belong
    // to a picture that is no longer shown. The status left by the rotation therefore stays.
    EXPECT_EQ(surface->pages[0].status, "Text recognition needs updating after rotation.");
    EXPECT_TRUE(surface->pages[0].text_stale);
    EXPECT_FALSE(surface->pages[0].text);
    (void)wait_for_message();  // the job's own answer, for the old picture
}

}  // namespace
}  // namespace pagewell::surface::testing
