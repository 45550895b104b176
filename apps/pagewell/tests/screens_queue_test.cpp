/*
 * Checks the list of print jobs: a card for each job shown, with its state, page tile, progress
 * bar and controls, and the banners above the cards. A test makes a device snapshot, builds the
 * screen with an optional pending cancel and an optional notice, and inspects the tree. Canceling
 * takes two steps: the first press posts RequestCancelJob, and a screen built with that job's id
 * as pending offers the press that posts CancelJob. The screen draws what it is given, so a test
 * passes the pending id itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "screens/queue_view.hpp"
#include "screen_records.hpp"
#include "screens_tree.hpp"
#include "vask_ui/widget/banner.hpp"
#include "vask_ui/widget/card_grid.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/progress_bar.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using vask_ui::widget::banner::Banner;
using vask_ui::widget::progress_bar::ProgressBar;
using enum hp::JobState;

class QueueScreen : public ::testing::Test {
protected:
    Channel channel;
    // The pending id and the notice are absent unless a test passes them, so a plain build shows
    // neither the cancel question nor a notice.
    BoxedWidget build(const model::DeviceSnapshot& snapshot, std::optional<std::string> pending = std::nullopt,
                      std::optional<model::Notice> notice = std::nullopt) {
        return queue_view(snapshot, *channel.tx, pending, notice);
    }
};

TEST_F(QueueScreen, EachStateHasItsLabelAndItsControls) {
    struct Case {
        hp::JobState state;
        std::string label;
        std::vector<std::string> controls;
    };
    // The controls are listed in screen order, so "Try again" has to come before "Cancel". A
    // canceled job can be retried but not canceled again, and a printed one has no controls. The
    // last two rows make states from the raw numbers 0 and 9, which must read as in progress and
    // stay cancelable.
    const std::vector<Case> cases = {
        {Waiting, "Waiting", {"Cancel"}},
        {InProgress, "In progress", {"Cancel"}},
        {NeedsAttention, "Needs attention", {"Try again", "Cancel"}},
        {Canceled, "Canceled", {"Try again"}},
        {Failed, "Could not print", {"Try again", "Cancel"}},
        {Printed, "Printed", {}},
        {hp::JobState{0}, "In progress", {"Cancel"}},
        {hp::JobState{9}, "In progress", {"Cancel"}},
    };
    for (const Case& c : cases) {
        BoxedWidget screen = build(snapshot_of({make_job("Studio_printer-42", c.state)}));
        EXPECT_TRUE(has_text(*screen, c.label)) << static_cast<int>(c.state);
        std::vector<std::string> labels;
        for (Button* button : screen_buttons(*screen)) labels.push_back(button->label());
        EXPECT_EQ(labels, c.controls) << static_cast<int>(c.state);
    }
}

TEST_F(QueueScreen, ControlsPostTheirMessagesWithTheJobsId) {
    BoxedWidget screen = build(snapshot_of({make_job("Studio_printer-42", Failed)}));
    // Both messages carry the job's full id, "Studio_printer-42", and not just its number or its
    // queue.
    expect_labelled_button(*screen, {"pagewell.job.retry", "Try again", msg::RetryJob{"Studio_printer-42"}},
                           *channel.rx);
    expect_labelled_button(*screen, {"pagewell.job.cancel", "Cancel", msg::RequestCancelJob{"Studio_printer-42"}},
                           *channel.rx);
}

TEST_F(QueueScreen, PendingCancelTurnsThatJobsCancelIntoConfirmation) {
    BoxedWidget screen =
        build(snapshot_of({make_job("Studio_printer-41", InProgress), make_job("Studio_printer-42", Waiting)}),
              "Studio_printer-42");
    // Buttons follow the order of the jobs, so index 1 belongs to the pending job 42. Just that
    // one changes its label and message; it keeps its id. Job 41 still posts the first-step
    // request, which shows that one pending cancel does not confirm another.
    const std::vector<Button*> buttons = screen_buttons(*screen);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->label(), "Cancel");
    EXPECT_EQ(buttons[1]->label(), "Confirm cancel");
    EXPECT_EQ(buttons[1]->id(), "pagewell.job.cancel");
    EXPECT_EQ(press_and_drain(*buttons[1], *channel.rx),
              std::vector<SurfaceMessage>{msg::CancelJob{"Studio_printer-42"}});
    EXPECT_EQ(press_and_drain(*buttons[0], *channel.rx),
              std::vector<SurfaceMessage>{msg::RequestCancelJob{"Studio_printer-41"}});

    const auto banners = find_all<Banner>(*screen);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]->kind(), vask_ui::widget::banner::kWarning);
    EXPECT_EQ(banners[0]->title(), "Cancel this document?");
    EXPECT_EQ(banners[0]->message(),
              std::optional<std::string>("It will be removed from the printer. This cannot be undone."));
}

TEST_F(QueueScreen, APendingCancelThatNoCardCanConfirmStillWarns) {
    // The question stands until it is answered, even while no card can confirm it.
    struct Case {
        const char* name;
        model::DeviceSnapshot snapshot;
    };
    // Thirty jobs are more than the 24 cards the screen shows, so the last ones have no card.
    std::vector<hp::PrintJob> many;
    for (int i = 0; i < 30; ++i) many.push_back(make_job("Studio_printer-" + std::to_string(i), Waiting));
    const std::vector<Case> cases = {
        {"the job has left the list", snapshot_of({make_job("Studio_printer-41", InProgress)})},
        {"the job has printed",
         snapshot_of({make_job("Studio_printer-7", Printed), make_job("Studio_printer-41", InProgress)})},
        {"the job is past the cards shown", snapshot_of(many)},
        {"the documents could not be checked",
         model::DeviceSnapshot{std::vector<hp::PrintQueue>{}, std::unexpected("down"),
                               std::vector<hp::ScannerDevice>{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tests jobs before reading its size, since a failed list has no value. The long list
        // needs its own pending id: job 7 would be among the first 24 cards and could be confirmed
        // there, while job 27 is the 28th and has no card.
        const bool many_jobs = c.snapshot.jobs && c.snapshot.jobs->size() == 30;
        const std::string pending = many_jobs ? "Studio_printer-27" : "Studio_printer-7";
        BoxedWidget screen = build(c.snapshot, pending);
        const auto banners = find_all<Banner>(*screen);
        // Counts by title, so other banners on the screen do not matter and a question asked twice
        // would fail.
        EXPECT_EQ(std::ranges::count_if(banners, [](const Banner* b) { return b->title() == "Cancel this document?"; }),
                  1);
        EXPECT_EQ(button_labelled(*screen, "Confirm cancel"), nullptr);
    }
}

TEST_F(QueueScreen, ShowsTheFirst24Jobs) {
    std::vector<hp::PrintJob> jobs;
    for (int i = 0; i < 30; ++i) jobs.push_back(make_job("Studio_printer-" + std::to_string(i), Waiting));
    BoxedWidget screen = build(snapshot_of(jobs));
    const auto grids = find_all<vask_ui::widget::card::CardGrid>(*screen);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0]->min_column_width, std::optional<double>(330.0));
    ASSERT_EQ(grids[0]->cards.size(), 24u);
    // Comparing titles by position shows that the first 24 are kept in their order, jobs 0 to 23,
    // and not just any 24. It relies on make_job giving "Studio_printer-5" the title "Document 5".
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(texts_of(*grids[0]->cards[i]).front(), "Document " + std::to_string(i));
    }
}

TEST_F(QueueScreen, FailedJobsShowTheDocumentsProblemOverNothingWaiting) {
    const model::DeviceSnapshot failed{std::vector<hp::PrintQueue>{}, std::unexpected("down"),
                                       std::vector<hp::ScannerDevice>{}};
    BoxedWidget screen = build(failed);
    EXPECT_TRUE(has_text(*screen, "Print jobs couldn't be checked"));
    EXPECT_EQ(cards_titled(*screen, "Nothing waiting").size(), 1u);
    EXPECT_TRUE(has_text(*screen, "New documents will appear here as soon as an app sends them."));

    // The reverse case: printers and scanners fail but jobs are known and empty. This screen
    // depends on the jobs alone, so no problem text and no retry may appear, while the empty card
    // looks the same as before.
    const model::DeviceSnapshot others_failed{std::unexpected("a"), std::vector<hp::PrintJob>{},
                                              std::unexpected("c")};
    BoxedWidget quiet = build(others_failed);
    for (const std::string& text : texts_of(*quiet)) EXPECT_EQ(text.find("couldn't be checked"), std::string::npos);
    EXPECT_EQ(button_labelled(*quiet, "Try again"), nullptr);
    EXPECT_EQ(cards_titled(*quiet, "Nothing waiting").size(), 1u);
}

TEST_F(QueueScreen, BannersStandInOrderAboveTheList) {
    const model::DeviceSnapshot failed{std::vector<hp::PrintQueue>{}, std::unexpected("down"),
                                       std::vector<hp::ScannerDevice>{}};
    BoxedWidget screen = build(failed, "Studio_printer-1", model::Notice{"Printed", "All done.", true});
    std::vector<const Widget*> pieces = screen_column(*screen).children();
    // Gaps count as children, so content stands at even positions: 2, 4, 6 and 8. The check stops
    // the test on another count, because the fixed positions below would then be wrong or out of
    // range.
    ASSERT_EQ(pieces.size(), 9u);  // header, gap, notice, gap, problem, gap, warning, gap, empty card
    const auto* notice = dynamic_cast<const Banner*>(pieces[2]);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->kind(), vask_ui::widget::banner::kSuccess);
    EXPECT_EQ(notice->title(), "Printed");
    EXPECT_TRUE(has_text(*pieces[4], "Print jobs couldn't be checked"));
    const auto* unanswered = dynamic_cast<const Banner*>(pieces[6]);
    ASSERT_NE(unanswered, nullptr);
    EXPECT_EQ(unanswered->kind(), vask_ui::widget::banner::kWarning);
    EXPECT_TRUE(has_text(*pieces[8], "Nothing waiting"));

    BoxedWidget confirming = build(snapshot_of({make_job("Studio_printer-1", Waiting)}), "Studio_printer-1",
                                   model::Notice{"Printed", "All done.", true});
    pieces = screen_column(*confirming).children();
    // With the jobs known, the problem banner and its gap are gone, so the count falls from 9 to 7
    // and the warning moves from position 6 to 4.
    ASSERT_EQ(pieces.size(), 7u);  // header, gap, notice, gap, warning, gap, cards
    EXPECT_EQ(dynamic_cast<const Banner*>(pieces[2])->title(), "Printed");
    const auto* warning = dynamic_cast<const Banner*>(pieces[4]);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->kind(), vask_ui::widget::banner::kWarning);
    EXPECT_NE(dynamic_cast<const vask_ui::widget::card::CardGrid*>(pieces[6]), nullptr);
}

TEST_F(QueueScreen, PageTileAndProgressFollowTheCounts) {
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    struct Case {
        std::optional<std::uint32_t> done;
        std::optional<std::uint32_t> total;
        std::uint32_t current;
        std::uint32_t count;
    };
    // With both counts known, the tile shows the page after the finished ones, but not past the
    // total: 8 of 12 done gives page 9, and 12 of 12 stays at 12. With no total, or a total of 0,
    // it shows page 1 of 1 whatever was done. The row with kMax twice covers overflow, as adding 1
    // to that value in 32 bits would wrap to 0.
    const std::vector<Case> cases = {
        {8, 12, 9, 12},
        {std::nullopt, std::nullopt, 1, 1},
        {std::nullopt, 0, 1, 1},
        {0, 0, 1, 1},
        {12, 12, 12, 12},
        {kMax, std::nullopt, 1, 1},
        {kMax, kMax, kMax, kMax},
        {3, std::nullopt, 1, 1},
    };
    for (const Case& c : cases) {
        const hp::PrintJob job = with_pages(make_job("Studio_printer-42", InProgress), c.done, c.total);
        BoxedWidget screen = build(snapshot_of({job}));
        SCOPED_TRACE(std::to_string(c.done.value_or(0)) + "/" + std::to_string(c.total.value_or(0)));
        expect_one_page_tile(*screen, "Queued document", c.current, c.count);

        const auto bars = find_all<ProgressBar>(*screen);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0]->label(), std::optional<std::string>("Document progress"));
        // The percentage is taken from the job itself, so this checks that the bar agrees with it
        // and says nothing about how it is rounded. With either count missing the bar has to be
        // empty.
        const std::optional<std::uint8_t> percent = job.progress_percent();
        EXPECT_DOUBLE_EQ(bars[0]->fraction(), percent ? *percent / 100.0 : 0.0);
        if (!c.done || !c.total) {
            EXPECT_EQ(bars[0]->fraction(), 0.0);
        }
    }
}

TEST_F(QueueScreen, APrintedJobsBarIsFullWithOrWithoutPageCounts) {
    // The bar follows the Printed state and not the counts: no finished pages are set here, and
    // the total is either absent or 3.
    for (const auto total : {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(3)}) {
        hp::PrintJob job = make_job("Studio_printer-42", Printed);
        job.pages_total = total;
        BoxedWidget screen = build(snapshot_of({job}));
        const auto bars = find_all<ProgressBar>(*screen);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_DOUBLE_EQ(bars[0]->fraction(), 1.0) << total.value_or(0);
    }
}

TEST_F(QueueScreen, CardTitleAndDestination) {
    hp::PrintJob job = make_job("Front__desk-printer-7", Waiting);
    // Two underscores in a row become one space and the hyphen becomes one too, so the card reads
    // "Front desk printer".
    job.queue = "Front__desk-printer";
    job.title = "Boarding pass";
    BoxedWidget screen = build(snapshot_of({job}));
    EXPECT_EQ(cards_titled(*screen, "Boarding pass").size(), 1u);
    EXPECT_TRUE(has_text(*screen, "Sent to Front desk printer"));
    EXPECT_TRUE(has_text(*screen, "Print queue"));
    EXPECT_TRUE(has_text(*screen, "Every document, in one place"));
}

}  // namespace
}  // namespace pagewell::screens
