// When a job's thread cannot be started, the surface hears of it as of the job's own failure: a
// busy flag is cleared and the failure notice shows, as if the job had run and failed.

#include <gtest/gtest.h>

#include <functional>

#include "dispatch_fixture.hpp"
#include "jobs/page_edit.hpp"
#include "jobs/recognize.hpp"
#include "vask_ui/portal/pick.hpp"
#include "vask_ui/thread/spawn.hpp"

namespace pagewell::surface::testing {
namespace {

namespace portal = vask_ui::portal;
using screens::testing::button_labels;
using screens::testing::has_text;

class RefusedStart : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        vask_ui::thread::install_starter([this](std::string_view name, std::function<void()>) {
            refused.emplace_back(name);
            return false;
        });
        surface->snapshot = snapshot_of({queue_named("Office_laser-2", true)},
                                        {job_with("Office_laser-2-7", "Office_laser-2", hp::JobState::Waiting)},
                                        {{"scan:1", "Desk scanner"}});
    }
    void TearDown() override {
        vask_ui::thread::install_starter(nullptr);
        DispatchTest::TearDown();
    }
    // Lets the surface take everything that is waiting.
    void settle() {
        for (int i = 0; i < 20; ++i) surface->update();
    }
    void review_one_page() {
        surface->pages = {page_of(4, 4)};
        surface->page_index = 0;
        surface->current_page = copy_shown_page(&surface->pages[0]);
    }
    std::vector<std::string> refused;
};

TEST_F(RefusedStart, AScanThatCannotStartBringsScanPageBackWithTheFailureNotice) {
    surface->chosen_scanner = "scan:1";
    surface->apply_message(msg::StartScan{});
    settle();
    EXPECT_EQ(refused, std::vector<std::string>{"vask-scan-document"});
    EXPECT_FALSE(surface->scanning);
    ASSERT_TRUE(surface->notice);
    EXPECT_EQ(surface->notice->title, "Could not scan this page");
    EXPECT_FALSE(surface->notice->success);
    EXPECT_EQ(screen(), "scan capture");
    EXPECT_FALSE(has_text(*surface->root, "Scanning page…"));
}

TEST_F(RefusedStart, ARecognitionThatCannotStartFreesThePageAndSaysSo) {
    review_one_page();
    surface->apply_message(msg::RecognizePage{});
    settle();
    EXPECT_EQ(refused, std::vector<std::string>{"vask-recognize-scanned-page"});
    EXPECT_FALSE(surface->pages[0].recognizing);
    ASSERT_TRUE(surface->current_page);
    EXPECT_FALSE(surface->current_page->recognizing);
    EXPECT_EQ(surface->notice, (Notice{"Text was not updated", std::string(jobs::recognition_failed), false}));
    EXPECT_EQ(screen(), "scan review");
}

TEST_F(RefusedStart, ASearchThatCannotStartStopsSearching) {
    surface->apply_message(msg::FindPrinters{});
    settle();
    EXPECT_EQ(refused, std::vector<std::string>{"vask-printer-discovery"});
    EXPECT_EQ(screen(), "add printer");
    EXPECT_TRUE(has_text(*surface->root, "Could not search right now"));
}

TEST_F(RefusedStart, ARefreshThatCannotStartShowsTheServiceProblemWithTryAgain) {
    surface->apply_message(msg::Refresh{});
    settle();
    EXPECT_FALSE(surface->refresh_rx);
    EXPECT_EQ(screen(), "dashboard");
    EXPECT_FALSE(surface->snapshot->queues);
    EXPECT_FALSE(surface->snapshot->jobs);
    EXPECT_FALSE(surface->snapshot->scanners);
    const std::vector<std::string> labels = button_labels(*surface->root);
    EXPECT_NE(std::ranges::find(labels, std::string("Try again")), labels.end());
}

TEST_F(RefusedStart, APreviewThatCannotStartIsUnavailable) {
    auto [tx, rx] = vask_ui::channel::make_channel<PickResult>();
    surface->document_pick_rx = std::move(rx);
    tx.send(portal::Picked{"/tmp/letter.pdf"});
    settle();
    EXPECT_EQ(refused, std::vector<std::string>{"vask-print-preview"});
    EXPECT_TRUE(std::holds_alternative<PreviewUnavailable>(surface->print_preview));
    EXPECT_FALSE(surface->preview_rx);
    EXPECT_EQ(screen(), "print");
}

struct NoticeJobCase {
    const char* name;
    std::function<void(Pagewell&)> prepare;
    SurfaceMessage message;
    std::string thread;
    std::string failure_title;
};

class RefusedNoticeJob : public RefusedStart, public ::testing::WithParamInterface<NoticeJobCase> {};

TEST_P(RefusedNoticeJob, ShowsItsFailureNotice) {
    const NoticeJobCase& c = GetParam();
    if (c.prepare) c.prepare(*surface);
    surface->apply_message(c.message);
    settle();
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused.front(), c.thread);
    ASSERT_TRUE(surface->notice);
    EXPECT_EQ(surface->notice->title, c.failure_title);
    EXPECT_FALSE(surface->notice->success);
    // The refresh after the notice could not start either; the main screen still shows the notice.
    EXPECT_EQ(screen(), "dashboard");
    EXPECT_EQ(screens::testing::find_all<vask_ui::widget::banner::Banner>(*surface->root).front()->title(),
              c.failure_title);
}

void pick_save(Pagewell& s, bool as_document) {
    auto [tx, rx] = vask_ui::channel::make_channel<PickResult>();
    s.save_pick_rx = std::move(rx);
    s.save_as_document = as_document;
    tx.send(portal::Picked{"/tmp/pagewell-never-written.png"});
    // Under review, so the notice shows on the scan screen without a refresh.
    s.pages = {page_of(2, 2)};
    s.current_page = copy_shown_page(&s.pages[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, RefusedNoticeJob,
    ::testing::Values(
        NoticeJobCase{"AddPrinter", {}, msg::AddPrinter{{"ipps://studio.local/ipp/print", "Studio", std::nullopt}},
                      "vask-add-printer", "Could not add printer"},
        NoticeJobCase{"SetDefaultPrinter", {}, msg::SetDefaultPrinter{"Office_laser-2"}, "vask-default-printer",
                      "Could not change the preferred printer"},
        NoticeJobCase{"PausePrinter", {}, msg::SetPrinterEnabled{"Office_laser-2", false}, "vask-toggle-printer",
                      "Could not pause printer"},
        NoticeJobCase{"CancelJob", {}, msg::CancelJob{"Office_laser-2-7"}, "vask-cancel-print-job",
                      "Could not cancel document"},
        NoticeJobCase{"RetryJob", {}, msg::RetryJob{"Office_laser-2-7"}, "vask-retry-print-job",
                      "Could not try again"},
        NoticeJobCase{"SubmitPrint",
                      [](Pagewell& s) {
                          s.document = "/tmp/letter.pdf";
                          s.chosen_printer = "Office_laser-2";
                      },
                      msg::SubmitPrint{}, "vask-print-document", "Could not print document"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefusedStart, ASaveThatCannotStartShowsItsFailureNoticeOnTheScanScreen) {
    for (const bool as_document : {false, true}) {
        SCOPED_TRACE(as_document ? "document" : "page");
        refused.clear();
        surface->notice.reset();
        pick_save(*surface, as_document);
        settle();
        ASSERT_FALSE(refused.empty());
        EXPECT_EQ(refused.front(), "vask-save-scanned-page");
        ASSERT_TRUE(surface->notice);
        EXPECT_EQ(surface->notice->title,
                  as_document ? "Could not save scanned document" : "Could not save scanned page");
        EXPECT_EQ(screen(), "scan review");
        EXPECT_EQ(surface->pages.size(), 1u);
    }
}

}  // namespace
}  // namespace pagewell::surface::testing
