/*
 * Drives the surface's update loop one call at a time and checks what each call takes, stores and
 * shows. A test plants a channel, a message or a faulty page on the surface, calls update, then
 * reads back the notice, the screen and the files in a temporary folder. Saves cross threads: the
 * call that takes the chooser's answer puts up a saving notice and returns, and the outcome
 * arrives later as a message. Tests either pull that message out with wait_for_message or let
 * further updates deliver it through finish_save.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dispatch_fixture.hpp"
#include "held_work.hpp"
#include "jobs/save_document.hpp"
#include "media/pdf/build_pdf.hpp"
#include "media/pdf/deflate.hpp"
#include "no_thread_room.hpp"
#include "pagewell/testing/case_name.hpp"
#include "pagewell/testing/temp_dir.hpp"
#include "screens/welcome_loading.hpp"

namespace pagewell::surface::testing {
namespace {

namespace portal = vask_ui::portal;
namespace widget = vask_ui::widget;

// A root that counts what the surface forwards to it.
class ProbeRoot : public widget::Widget {
public:
    // The counters belong to the test and are borrowed, so one pair can add up over several
    // probes. The surface must not update or sync a probe once the test's integers are gone.
    ProbeRoot(int* updates, int* syncs, bool answer) : updates_(updates), syncs_(syncs), answer_(answer) {}
    bool update() override {
        ++*updates_;
        // Handed back unchanged, so a test can tell the root's answer from one the surface gives
        // by itself.
        return answer_;
    }
    void sync() override { ++*syncs_; }
    widget::LayoutRecord build_layout() const override { return {}; }
    void apply_layout(const vask_ui::Rect&, const widget::LayoutContext&) override {}
    void draw(vask_ui::paint::Painter&, const vask_ui::theme::Theme&, double, double,
              const widget::DrawContext&) const override {}
    std::string_view short_type_name() const override { return "Probe"; }
    vask_ui::Rect get_rect() const override { return {}; }

private:
    int* updates_;
    int* syncs_;
    bool answer_;
};

// A file that cannot be opened gives an empty vector and no error, so a missing file shows up as a
// failed comparison with the expected bytes.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UpdateLoopTest : public DispatchTest {
protected:
    // A save chooser whose answer is already waiting.
    void answer_save_chooser(PickResult answer, bool as_document) {
        // The sender dies when this function returns. The answer is already queued by then, and
        // the next update still finds it in the channel.
        auto [tx, rx] = vask_ui::channel::make_channel<PickResult>();
        surface->save_pick_rx = std::move(rx);
        surface->save_as_document = as_document;
        tx.send(std::move(answer));
    }
    const pagewell::testing::TempDir folder{"dispatch"};
    // Initialised from folder, so it has to stay declared after it.
    const std::filesystem::path dir = folder.path();
};

TEST_F(UpdateLoopTest, WithNothingPendingTheRootsUpdateAnswersAndSyncIsNotCalled) {
    int updates = 0;
    int syncs = 0;
    for (bool answer : {true, false}) {
        surface->root = std::make_unique<ProbeRoot>(&updates, &syncs, answer);
        EXPECT_EQ(surface->update(), answer);
    }
    // One call for each of the two probes, added up in the shared counter.
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(syncs, 0);
}

TEST_F(UpdateLoopTest, AtMostOneArrivalPerCallAndTheRootIsSyncedAfterIt) {
    surface->message_tx.send(msg::RequestCancelJob{"Studio-1"});
    surface->message_tx.send(msg::RequestCancelJob{"Studio-2"});
    int updates = 0;
    int syncs = 0;
    surface->root = std::make_unique<ProbeRoot>(&updates, &syncs, false);
    // The probe answers false, so this true comes from the surface: an arrival by itself counts as
    // a change. The first call takes Studio-1, syncs the root once and leaves its update uncalled;
    // Studio-2 stays queued for the second call.
    EXPECT_TRUE(surface->update());
    EXPECT_EQ(surface->pending_cancel, "Studio-1");
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(surface->update());
    EXPECT_EQ(surface->pending_cancel, "Studio-2");
    EXPECT_EQ(syncs, 2);
}

TEST_F(UpdateLoopTest, AChooserAnswerGoesFirstAndTheMessageWaits) {
    auto [pick_tx, pick_rx] = vask_ui::channel::make_channel<PickResult>();
    surface->document_pick_rx = std::move(pick_rx);
    pick_tx.send(portal::Cancelled{});
    surface->message_tx.send(msg::RequestCancelJob{"Studio-1"});
    EXPECT_TRUE(surface->update());
    // Even a cancelled answer uses up the call and drops the chooser's channel. The message is
    // untouched until the next update, which is why pending_cancel is still empty here.
    EXPECT_FALSE(surface->document_pick_rx);
    EXPECT_FALSE(surface->pending_cancel);
    EXPECT_TRUE(surface->update());
    EXPECT_EQ(surface->pending_cancel, "Studio-1");
}

TEST_F(UpdateLoopTest, ARefreshThatEndsWithoutAResultKeepsTheSurfaceWaiting) {
    auto [tx, rx] = vask_ui::channel::make_channel<DeviceSnapshot>();
    surface->refresh_rx = std::move(rx);
    { auto gone = std::move(tx); }
    surface->update();
    // The sender is gone, yet the receiver is kept: a closed channel is not taken for an answer,
    // so the surface neither gets a snapshot nor leaves the loading screen.
    EXPECT_TRUE(surface->refresh_rx);
    EXPECT_FALSE(surface->snapshot);
    EXPECT_EQ(screen(), "loading");
}

TEST_F(UpdateLoopTest, ADocumentIsSavedAsPdfWhenItsNameHasNoExtension) {
    surface->pages = {page_of(20, 10), page_of(10, 20)};
    answer_save_chooser(portal::Picked{dir / "scan"}, true);
    EXPECT_TRUE(surface->update());
    EXPECT_FALSE(surface->save_pick_rx);
    EXPECT_FALSE(surface->save_as_document);
    // This notice is set by the same update that took the answer, before the outcome is known. It
    // already names the file with its added extension.
    EXPECT_EQ(surface->notice, (Notice{"Saving…", "Saving scan.pdf.", true}));
    std::optional<SurfaceMessage> outcome = wait_for_message();
    ASSERT_TRUE(outcome);
    const auto& finished = std::get<msg::DocumentSaveFinished>(*outcome);
    EXPECT_EQ(finished.notice, (Notice{"Scanned document saved", "Saved scan.pdf.", true}));
    // The outcome carries the encoded bytes of the pages that went into the file, in page order.
    EXPECT_EQ(finished.saved_pages, (std::vector<SharedBytes>{surface->pages[0].encoded, surface->pages[1].encoded}));
    // The expected bytes come from running the same builder over the same pages here, so the
    // comparison holds only while the builder gives equal output for equal input.
    EXPECT_EQ(read_file(dir / "scan.pdf"),
              media::pdf::build_pdf_from_scans(jobs::pdf_pages_of(surface->pages)).value());
    EXPECT_FALSE(std::filesystem::exists(dir / "scan"));
}

TEST_F(UpdateLoopTest, APageKeepsAnyExtensionAndIsWrittenAsItsEncodedBytes) {
    ScannedPage page = page_of(4, 4);
    surface->pages = {page};
    // A page save needs current_page as well as the list of pages. Without it the save does
    // nothing, as ASaveAfterThePageWasLeftSavesNothingAndShowsNothing checks.
    surface->current_page = page.clone();
    struct Case {
        std::string picked;
        std::string written;
    };
    // The edge cases follow std::filesystem's idea of an extension. For "scan." it is a lone dot,
    // which is not empty, so the name stays as it is. For ".hidden" the leading dot starts the
    // name and the extension is empty, so .png is added, just as for "plain".
    for (const Case& c : {Case{"scan.tiff", "scan.tiff"}, Case{"scan.", "scan."}, Case{".hidden", ".hidden.png"},
                          Case{"plain", "plain.png"}}) {
        answer_save_chooser(portal::Picked{dir / c.picked}, false);
        EXPECT_TRUE(surface->update());
        std::optional<SurfaceMessage> outcome = wait_for_message();
        ASSERT_TRUE(outcome) << c.picked;
        EXPECT_EQ(std::get<msg::OperationFinished>(*outcome).notice,
                  (Notice{"Scanned page saved", "Saved " + c.written + ".", true}));
        EXPECT_EQ(read_file(dir / c.written), *page.encoded) << c.picked;
    }
}

TEST_F(UpdateLoopTest, ASaveWhoseNameIsNotUtf8SaysThePageAndFailuresUseFixedTexts) {
    surface->pages = {page_of(4, 4)};
    surface->current_page = surface->pages[0].clone();
    // The byte 0xfe cannot occur in UTF-8, so the name has no valid text form for the notice and
    // "the page" takes its place. The save itself still succeeds.
    answer_save_chooser(portal::Picked{dir / (std::string("scan") + '\xfe' + ".png")}, true);
    surface->update();
    std::optional<SurfaceMessage> outcome = wait_for_message();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(std::get<msg::DocumentSaveFinished>(*outcome).notice,
              (Notice{"Scanned document saved", "Saved the page.", true}));

    // The save does not create missing folders, so this write fails. The notice uses a fixed text
    // and leaves out the cause.
    answer_save_chooser(portal::Picked{dir / "missing-folder" / "page.png"}, false);
    surface->update();
    outcome = wait_for_message();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(std::get<msg::OperationFinished>(*outcome).notice,
              (Notice{"Could not save scanned page", "Choose another location and try again.", false}));
}

TEST_F(UpdateLoopTest, ASaveAfterThePageWasLeftSavesNothingAndShowsNothing) {
    surface->pages = {page_of(4, 4)};
    answer_save_chooser(portal::Picked{dir / "page.png"}, false);
    EXPECT_TRUE(surface->update());
    // There is no event to wait for when nothing should happen, so the pause gives a save started
    // by mistake some time to send its message or write its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(surface->message_rx.try_take());
    EXPECT_FALSE(surface->notice);
    EXPECT_FALSE(std::filesystem::exists(dir / "page.png"));
}

TEST_F(UpdateLoopTest, AFailedOrVanishedSaveChooserShowsTheFixedNoticeOnTheScanScreen) {
    surface->snapshot = snapshot_of({queue_named("A")});
    surface->pages = {page_of(4, 4)};
    surface->current_page = surface->pages[0].clone();
    for (bool as_document : {false, true}) {
        // Without this the notice from the first round would satisfy the check in the second.
        surface->notice.reset();
        auto [tx, rx] = vask_ui::channel::make_channel<PickResult>();
        surface->save_pick_rx = std::move(rx);
        surface->save_as_document = as_document;
        if (as_document) {
            // The sender moves into a local that dies at the closing brace, which closes the
            // channel with no answer in it. The surface must treat this like a reported failure.
            auto gone = std::move(tx);
        } else {
            // The chooser's own words do not reach the user: the notice expected below has no
            // trace of them.
            tx.send(portal::Failed{"nope"});
        }
        EXPECT_TRUE(surface->update());
        EXPECT_FALSE(surface->save_as_document);
        EXPECT_EQ(surface->notice,
                  (Notice{"Could not open the file picker", "Try saving the scanned page again.", false}));
        EXPECT_EQ(screen(), "scan review");
    }
}

TEST_F(UpdateLoopTest, ACancelledSaveChooserChangesNothingElse) {
    surface->pages = {page_of(4, 4)};
    surface->current_page = surface->pages[0].clone();
    answer_save_chooser(portal::Cancelled{}, true);
    EXPECT_TRUE(surface->update());
    EXPECT_FALSE(surface->save_pick_rx);
    EXPECT_FALSE(surface->save_as_document);
    EXPECT_FALSE(surface->notice);
    // A failed chooser moves to the scan screen, but a cancelled one leaves the current screen
    // alone. Here that is still the loading screen, since no snapshot was set.
    EXPECT_EQ(screen(), "loading");
}

// Runs the update loop until the save's outcome has replaced the notice that it is under way.
class SaveOutcomeTest : public UpdateLoopTest {
protected:
    void SetUp() override {
        UpdateLoopTest::SetUp();
        // With a snapshot the surface has a main screen that shows notices in a banner, which
        // these tests read. Without one the notice would be stored but not shown yet.
        surface->snapshot = snapshot_of({queue_named("A")});
    }
    // Failure ends the wait as well as success, so callers compare the whole notice afterwards.
    // The title must match the saving notice exactly, ellipsis character included, or the wait
    // would end on that notice.
    bool finish_save() {
        return update_until([&] { return surface->notice && surface->notice->title != "Saving…"; });
    }
    // Lists everything in the folder, so a leftover temporary file shows up too. The iteration
    // order is unspecified, so compare the result directly only when at most one file is expected.
    std::vector<std::filesystem::path> files() {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) found.push_back(entry.path());
        return found;
    }
};

TEST_F(SaveOutcomeTest, TheDocumentIsBuiltAndWrittenAwayFromTheWindowThread) {
    // If an ASSERT leaves the test early, the destructor still opens the gate and puts the real
    // encoder and compressor back, so no worker stays blocked.
    pagewell::testing::HeldWork held;
    surface->pages = {page_of(20, 10), page_of(10, 20)};
    surface->current_page = surface->pages[0].clone();
    answer_save_chooser(portal::Picked{dir / "scan.pdf"}, true);
    // The update that takes the chooser's answer returns while the pictures are still held.
    EXPECT_TRUE(surface->update());
    // One arrival proves that the job has started and is stuck at its first picture. The checks
    // below then look at a save half done, not at one that has yet to begin.
    ASSERT_TRUE(held.wait_for_arrivals(1));
    EXPECT_EQ(banner_title(*surface->root), "Saving…");
    EXPECT_TRUE(files().empty());
    for (const std::thread::id thread : held.threads()) EXPECT_NE(thread, std::this_thread::get_id());
    held.release();
    ASSERT_TRUE(finish_save());
    EXPECT_EQ(surface->notice, (Notice{"Scanned document saved", "Saved scan.pdf.", true}));
    EXPECT_EQ(banner_title(*surface->root), "Scanned document saved");
    EXPECT_EQ(files(), std::vector<std::filesystem::path>{dir / "scan.pdf"});
    // Two pages mean at least two passes through the gate. It is a lower bound because the test
    // does not fix how often the compressor is called for one picture.
    EXPECT_GE(held.threads().size(), 2u) << "one picture each";
}

// A name picked in the chooser, and a file that is already there when the save starts. Where
// picked lacks the extension, existing is the name the save would arrive at by adding it.
struct ExistingNameCase {
    const char* name;
    bool as_document;
    const char* picked;
    const char* existing;  // a file already in the folder
    bool replaced;         // else it stays byte for byte and the save fails
};
// GoogleTest finds this by its name and argument types, and prints the case name in failures in
// place of the struct's raw bytes.
void PrintTo(const ExistingNameCase& c, std::ostream* out) { *out << c.name; }

class SaveOverAnExistingName : public SaveOutcomeTest, public ::testing::WithParamInterface<ExistingNameCase> {};

// Only a name the chooser returned was confirmed there; the name with the extension added after
// it was not, so the file of that name is never replaced.
TEST_P(SaveOverAnExistingName, ReplacesOnlyWhatTheChooserConfirmed) {
    const ExistingNameCase& c = GetParam();
    const std::vector<std::uint8_t> old_bytes = {'k', 'e', 'e', 'p'};
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the save can look at it.
    std::ofstream(dir / c.existing, std::ios::binary).write("keep", 4);
    surface->pages = {page_of(20, 10)};
    surface->current_page = surface->pages[0].clone();
    answer_save_chooser(portal::Picked{dir / c.picked}, c.as_document);
    ASSERT_TRUE(finish_save());

    const std::string kind = c.as_document ? "document" : "page";
    const Notice expected = c.replaced ? Notice{"Scanned " + kind + " saved", std::string("Saved ") + c.existing + ".", true}
                                       : Notice{"Could not save scanned " + kind, "Choose another location and try again.", false};
    EXPECT_EQ(surface->notice, expected);
    // Works both ways: a replaced file must differ from "keep", and a kept one must still equal
    // it.
    EXPECT_EQ(read_file(dir / c.existing) == old_bytes, !c.replaced);
    // Catches a leftover temporary file, and also a save that dodges the clash by choosing another
    // name.
    EXPECT_EQ(files(), std::vector<std::filesystem::path>{dir / c.existing}) << "nothing else was written";
}

// For a document, "report" becomes report.pdf; that file exists and the user was never asked about
// it, so the save fails and "keep" survives. Picking "report.pdf" leads to the same file, but
// there the chooser returned the full name, so it is overwritten. The page cases do the same with
// .png.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveOverAnExistingName,
    ::testing::Values(ExistingNameCase{"DocumentNamedWithoutItsExtension", true, "report", "report.pdf", false},
                      ExistingNameCase{"PageNamedWithoutItsExtension", false, "report", "report.png", false},
                      ExistingNameCase{"DocumentNamedWithItsExtension", true, "report.pdf", "report.pdf", true},
                      ExistingNameCase{"PageNamedWithItsExtension", false, "report.png", "report.png", true}),
    pagewell::testing::CaseName{});

struct UnsavableCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It runs after
    // the pages are set and before the chooser's answer is taken.
    void (*prepare)(std::vector<ScannedPage>& pages);
    bool compression_fails;
    Notice notice;
};
void PrintTo(const UnsavableCase& c, std::ostream* out) { *out << c.name; }

const Notice kNothingToSave{"Could not save scanned document",
                            "The document has no page that can be saved. Scan a page, then save again.", false};
const Notice kDocumentNotSaved{"Could not save scanned document", "Choose another location and try again.", false};

// A real zlib stream has at least a header and a checksum, so an empty result can stand for
// failure. The document save then ends with kDocumentNotSaved.
std::vector<std::uint8_t> never_compresses(std::span<const std::uint8_t>) { return {}; }

class UnsavableDocument : public SaveOutcomeTest, public ::testing::WithParamInterface<UnsavableCase> {};

TEST_P(UnsavableDocument, SavesNothingAndSaysSo) {
    const UnsavableCase& c = GetParam();
    surface->pages = {page_of(8, 6), page_of(6, 8)};
    surface->current_page = surface->pages[0].clone();
    // Changes the list but not current_page, which still holds a good copy of the first page. The
    // document save therefore has to judge the pages themselves.
    c.prepare(surface->pages);
    const media::pdf::PictureCompressor before =
        media::pdf::install_picture_compressor(c.compression_fails ? &never_compresses : nullptr);
    answer_save_chooser(portal::Picked{dir / "scan.pdf"}, true);
    EXPECT_TRUE(surface->update());
    const bool finished = finish_save();
    // Placed after the wait, because the job calls the compressor on another thread, and before
    // the ASSERT, which could leave the test and keep the failing compressor installed for later
    // tests.
    media::pdf::install_picture_compressor(before);
    ASSERT_TRUE(finished);
    EXPECT_EQ(surface->notice, c.notice);
    EXPECT_EQ(banner_title(*surface->root), c.notice.title);
    EXPECT_TRUE(files().empty()) << "no file and no temporary file";
    // A failed save must not be recorded as the saved document.
    EXPECT_TRUE(surface->saved_document.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, UnsavableDocument,
    ::testing::Values(
        UnsavableCase{"PicturesDoNotCompress", [](std::vector<ScannedPage>&) {}, true, kDocumentNotSaved},
        UnsavableCase{"PagesRemovedWhileTheChooserWasOpen", [](std::vector<ScannedPage>& p) { p.clear(); }, false,
                      kNothingToSave},
        UnsavableCase{"PagesOfNoSize",
                      [](std::vector<ScannedPage>& p) {
                          // Each page loses a different side, so both a zero width and a zero
                          // height are covered.
                          p[0].width = 0;
                          p[1].height = 0;
                      },
                      false, kNothingToSave},
        UnsavableCase{"PixelBuffersOfTheWrongLength",
                      [](std::vector<ScannedPage>& p) {
                          // An 8 by 6 page needs 8 * 6 * 4 = 192 bytes. This buffer has 188, one
                          // pixel short, and the next page's has 196, one pixel too many, so the
                          // length must match exactly and not merely be large enough.
                          p[0].rgba = std::make_shared<const std::vector<std::uint8_t>>(8 * 6 * 4 - 4);
                          p[1].rgba = std::make_shared<const std::vector<std::uint8_t>>(6 * 8 * 4 + 4);
                      },
                      false, kNothingToSave}),
    pagewell::testing::CaseName{});

TEST_F(SaveOutcomeTest, ASaveWaitsForAnEditOfItsPagesWithANotice) {
    pagewell::testing::HeldWork held;
    surface->pages = {page_of(8, 6)};
    surface->current_page = surface->pages[0].clone();
    // The rotation runs into the held encoder, so the page stays marked as being edited until the
    // gate opens.
    surface->apply_message(msg::RotatePage{});
    ASSERT_TRUE(held.wait_for_arrivals(1));
    const Notice waits{"Could not save scanned document",
                       "A page is still being rotated or cropped. Save again when it is done.", false};
    // Asked for while the edit runs: no chooser opens.
    surface->apply_message(msg::SaveScannedDocument{});
    EXPECT_FALSE(surface->save_pick_rx);
    EXPECT_EQ(surface->notice, waits);
    surface->apply_message(msg::SaveScannedPage{});
    EXPECT_FALSE(surface->save_pick_rx);
    // Same body as for the document; only the title tells which save was refused.
    EXPECT_EQ(surface->notice, (Notice{"Could not save scanned page", waits.body, false}));
    // A chooser that was already open when the edit began answers meanwhile: nothing is written.
    answer_save_chooser(portal::Picked{dir / "scan.pdf"}, true);
    EXPECT_TRUE(surface->update());
    EXPECT_EQ(surface->notice, waits);
    held.release();
    // Waiting for the edit to finish before looking at the folder shows that the refused save was
    // dropped, not put off until the page was free.
    ASSERT_TRUE(update_until([&] { return surface->pages[0].editing == PageEdit::None; }));
    EXPECT_TRUE(files().empty());
}

TEST_F(SaveOutcomeTest, ASaveWhoseJobCannotStartShowsItsFailureAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs far more address space than the limit leaves";
#else
    surface->pages = {page_of(8, 6)};
    surface->current_page = surface->pages[0].clone();
    for (bool as_document : {true, false}) {
        SCOPED_TRACE(as_document ? "document" : "page");
        const Notice expected = as_document ? kDocumentNotSaved
                                            : Notice{"Could not save scanned page",
                                                     "Choose another location and try again.", false};
        // The lambda's result is the code checked below: 0 when both the stored notice and the
        // banner on screen match, 1 when either differs.
        const int code = pagewell::testing::exit_code_without_thread_room([&] {
            answer_save_chooser(portal::Picked{dir / "scan"}, as_document);
            // A single update has to be enough. No job runs that could send an outcome later, so
            // the call that takes the answer must itself replace the saving notice with the
            // failure.
            surface->update();
            return surface->notice == expected && banner_title(*surface->root) == expected.title ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << "1: not the save's failure notice";
        EXPECT_TRUE(files().empty());
    }
#endif
}

}  // namespace
}  // namespace pagewell::surface::testing
