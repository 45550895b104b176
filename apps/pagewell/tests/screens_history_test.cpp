/*
 * Checks the history screen, which lists finished print jobs from a snapshot and offers to print
 * each one again. Tests make jobs with finished_job, wrap them with snapshot_of, build the screen
 * with history_view and then count or press the "Print again" buttons, so those buttons stand for
 * the listed jobs. The cases cover which states count as finished, the limit on the list, page
 * texts, and what appears when there are no jobs or the job service fails.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/history_view.hpp"
#include "screens_tree.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/page_preview.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using model::SurfaceMessage;
using vask_ui::widget::page_preview::PagePreview;
namespace msg = model::msg;
namespace hp = hostops::printing;
using enum hp::JobState;

// The state is whatever the caller passes, so this also makes jobs that are still active. The
// title is left at its default, and the queue name has an underscore that the screen is expected
// to show as a space.
hp::PrintJob finished_job(std::string id, hp::JobState state, std::optional<std::uint32_t> pages = std::nullopt) {
    hp::PrintJob job;
    job.id = std::move(id);
    job.queue = "Studio_printer";
    job.submitted = "today";
    job.state = state;
    job.pages_total = pages;
    return job;
}

// Printers and scanners are present but empty, so whatever differs between screens comes from the
// jobs.
model::DeviceSnapshot snapshot_of(std::vector<hp::PrintJob> jobs) {
    return model::DeviceSnapshot{std::vector<hp::PrintQueue>{}, std::move(jobs), std::vector<hp::ScannerDevice>{}};
}

// The pointers refer to widgets inside the screen, so the screen must outlive the returned list.
// Erasing removes pointers only and keeps the order, which tests use to match buttons to jobs.
std::vector<Button*> print_again_buttons(Widget& screen) {
    std::vector<Button*> buttons = buttons_of(screen);
    std::erase_if(buttons, [](Button* b) { return b->label() != "Print again"; });
    return buttons;
}

class HistoryScreen : public ::testing::Test {
protected:
    Channel channel;
};

TEST_F(HistoryScreen, OnlyFinishedJobsWithTheirOutcome) {
    std::vector<hp::PrintJob> jobs;
    // States 0 to 3 and 9 must give no button; just 4, 5 and 6 count as finished. The state number
    // is part of the job id, so the expected button ids show which states came through.
    for (int state : {0, 1, 2, 3, 4, 5, 6, 9}) {
        jobs.push_back(finished_job("Q-" + std::to_string(state), static_cast<hp::JobState>(state)));
    }
    BoxedWidget screen = history_view(snapshot_of(jobs), *channel.tx);
    const std::vector<Button*> buttons = print_again_buttons(*screen);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->id(), "pagewell.history.repeat.Q-4");
    EXPECT_EQ(buttons[1]->id(), "pagewell.history.repeat.Q-5");
    EXPECT_EQ(buttons[2]->id(), "pagewell.history.repeat.Q-6");
    for (const char* outcome : {"Canceled", "Did not print", "Printed"}) EXPECT_TRUE(has_text(*screen, outcome));
    EXPECT_TRUE(cards_titled(*screen, "No completed documents yet").empty());
}

TEST_F(HistoryScreen, NoFinishedJobShowsTheEmptyCard) {
    std::vector<hp::PrintJob> active;
    // The remainder by 4 keeps all ten jobs in states 0 to 3, none of which is finished.
    for (int i = 0; i < 10; ++i) active.push_back(finished_job("Q-" + std::to_string(i), static_cast<hp::JobState>(i % 4)));
    BoxedWidget screen = history_view(snapshot_of(active), *channel.tx);
    EXPECT_TRUE(print_again_buttons(*screen).empty());
    EXPECT_EQ(cards_titled(*screen, "No completed documents yet").size(), 1u);
    EXPECT_TRUE(has_text(*screen, "After a document finishes or is canceled, its status will appear here."));
    // A job list that was read but has nothing finished is not a failure, so the problem text must
    // stay away.
    EXPECT_FALSE(has_text(*screen, "Print jobs couldn't be checked"));
}

TEST_F(HistoryScreen, PageTextAndTileByTheTotal) {
    struct Case {
        std::optional<std::uint32_t> total;
        std::string page_text;
        std::uint32_t tile;
    };
    // The tile never goes below one page, while the text stays exact: a total of 0 reads "0 pages"
    // and a missing total reads "Page count unavailable", yet both give a tile of 1.
    const std::vector<Case> cases = {
        {12, "12 pages", 12}, {1, "1 page", 1}, {2, "2 pages", 2}, {0, "0 pages", 1},
        {std::nullopt, "Page count unavailable", 1},
    };
    for (const Case& c : cases) {
        BoxedWidget screen =
            history_view(snapshot_of({finished_job("Studio_printer-42", Printed, c.total)}), *channel.tx);
        EXPECT_TRUE(has_text(*screen, c.page_text + ", sent to Studio printer, today")) << c.page_text;
        const auto tiles = find_all<PagePreview>(*screen);
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(tiles[0]->label(), "Printed document");
        // The tile stands on its last page, so a job of 12 pages is expected as page 12 of 12.
        EXPECT_EQ(tiles[0]->current_page(), c.tile) << c.page_text;
        EXPECT_EQ(tiles[0]->page_count(), c.tile) << c.page_text;
    }
}

TEST_F(HistoryScreen, ShowsTheFirst50FinishedJobs) {
    std::vector<hp::PrintJob> jobs;
    for (int i = 0; i < 60; ++i) {
        // An active job precedes each finished one, so the 50th finished job is the 100th in the
        // list. A limit applied before filtering would leave only 25 buttons.
        jobs.push_back(finished_job("Q-active-" + std::to_string(i), InProgress));
        jobs.push_back(finished_job("Q-" + std::to_string(i), Printed));
    }
    BoxedWidget screen = history_view(snapshot_of(jobs), *channel.tx);
    const std::vector<Button*> buttons = print_again_buttons(*screen);
    ASSERT_EQ(buttons.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(buttons[i]->id(), "pagewell.history.repeat.Q-" + std::to_string(i));
    for (const auto* box : find_all<vask_ui::widget::container::Container>(screen_column(*screen))) {
        // Containers without a maximum width are passed over; each one that sets it must use 840.
        if (box->max_width) {
            EXPECT_EQ(*box->max_width, 840.0f);
        }
    }
}

TEST_F(HistoryScreen, FailedJobsShowTheProblemAboveTheEmptyCard) {
    const model::DeviceSnapshot failed{std::vector<hp::PrintQueue>{}, std::unexpected("down"),
                                       std::vector<hp::ScannerDevice>{}};
    BoxedWidget screen = history_view(failed, *channel.tx);
    const std::vector<const Widget*> pieces = screen_column(*screen).children();
    // The count is asserted first because the pieces are then read by position. A failed job list
    // is treated as having no jobs, so the empty card still follows the problem.
    ASSERT_EQ(pieces.size(), 5u);  // header, gap, problem, gap, empty card
    EXPECT_TRUE(has_text(*pieces[2], "Print jobs couldn't be checked"));
    EXPECT_TRUE(has_text(*pieces[4], "No completed documents yet"));
}

TEST_F(HistoryScreen, PrintAgainIsAPrimaryRetryOfThatJob) {
    hp::PrintJob job = finished_job("Studio_printer-42", Failed, 3);
    job.title = "Quarterly report.pdf";
    BoxedWidget screen = history_view(snapshot_of({job}), *channel.tx);
    EXPECT_EQ(cards_titled(*screen, "Quarterly report.pdf").size(), 1u);
    const std::vector<Button*> buttons = print_again_buttons(*screen);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_TRUE(buttons[0]->primary);
    EXPECT_EQ(buttons[0]->icon, 76);
    // The message carries the plain job id, without the prefix that the button id has.
    EXPECT_EQ(press_and_drain(*buttons[0], *channel.rx),
              std::vector<SurfaceMessage>{msg::RetryJob{"Studio_printer-42"}});
    EXPECT_TRUE(has_text(*screen, "Print history"));
    EXPECT_TRUE(has_text(*screen, "Documents retained by your print service"));
}

}  // namespace
}  // namespace pagewell::screens
