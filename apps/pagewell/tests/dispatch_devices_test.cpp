/*
 * Hands a surface one message at a time and checks the screens, notices and service calls that
 * follow for printers, the queue and jobs. The tests put the starting state (snapshot, pages,
 * notice) straight into the fixture's surface and recognise the resulting screen by its controls.
 * Requests and searches run as jobs against the fake service and answer over the surface's
 * channel. A test takes such an answer with wait_for_message and applies it by hand when it needs
 * to look at it first. For a refresh it calls finish_refresh, which runs updates until the
 * receiver is gone.
 */
#include <gtest/gtest.h>

#include "dispatch_fixture.hpp"
#include "jobs/start.hpp"
#include "screens/welcome_loading.hpp"

namespace pagewell::surface::testing {
namespace {

using DeviceDispatchTest = DispatchTest;

// The same kinds of message are sent twice: without a snapshot they must leave the root alone, and
// with one they must replace it.
TEST_F(DeviceDispatchTest, NavigationNeedsASnapshotAndThenShowsEachScreen) {
    // Before the first refresh result the loading screen stays.
    for (SurfaceMessage message : {SurfaceMessage(msg::ShowQueue{}), SurfaceMessage(msg::ShowHistory{}),
                                   SurfaceMessage(msg::ShowDiagnostics{}), SurfaceMessage(msg::ShowPrinter{"Studio"})}) {
        surface->apply_message(message);
        // The messages have no printable name, so a failure shows the variant index instead.
        EXPECT_EQ(screen(), "loading") << message.index();
    }
    // screen_of knows the history screen by a control whose id starts with
    // "pagewell.history.repeat.", so the snapshot needs a job for history to list; here it is a
    // printed one.
    surface->snapshot = snapshot_of({queue_named("Studio")},
                                    {job_with("Studio-4", "Studio", hp::JobState::Printed)});
    struct Case {
        SurfaceMessage message;
        std::string shown;
    };
    const std::vector<Case> cases{
        {msg::ShowQueue{}, "queue"},
        {msg::ShowHistory{}, "history"},
        {msg::ShowDiagnostics{}, "device help"},
        {msg::ShowPrinter{"Studio"}, "printer controls"},
        {msg::ShowDashboard{}, "dashboard"},
    };
    for (const Case& c : cases) {
        // Going back to the loading screen before every case proves that this message built the
        // screen, and that it was not left over from the case before.
        surface->root = screens::loading_view();
        surface->apply_message(c.message);
        EXPECT_EQ(screen(), c.shown) << c.message.index();
    }
}

// A name that differs in case, has a trailing space or is not in the list must leave the loading
// screen in place, with no fallback to a similar printer.
TEST_F(DeviceDispatchTest, ShowPrinterMatchesTheNameExactlyAndNeedsQueues) {
    surface->snapshot = snapshot_of({queue_named("Studio")});
    for (std::string name : {"studio", "Studio ", "Gone"}) {
        surface->apply_message(msg::ShowPrinter{name});
        EXPECT_EQ(screen(), "loading") << name;
    }
    // The queue list can hold an error instead of printers. Then even "Studio", which was in the
    // list a moment ago, cannot be matched and the screen stays.
    surface->snapshot->queues = std::unexpected(std::string("down"));
    surface->apply_message(msg::ShowPrinter{"Studio"});
    EXPECT_EQ(screen(), "loading");
}

// The page under review is a copy of an entry in pages, so dropping it ends the review while the
// scanned document keeps its one page.
TEST_F(DeviceDispatchTest, ShowDashboardLeavesReviewButKeepsThePages) {
    surface->snapshot = snapshot_of({queue_named("Studio")});
    surface->pages.push_back(page_of(4, 4));
    surface->current_page = surface->pages[0].clone();
    surface->scanning = true;
    surface->apply_message(msg::ShowDashboard{});
    EXPECT_FALSE(surface->current_page);
    EXPECT_FALSE(surface->scanning);
    EXPECT_EQ(surface->pages.size(), 1u);
    EXPECT_EQ(screen(), "dashboard");
}

// Unlike the queue, history, device help and printer messages, this one does replace the loading
// screen when there is no snapshot.
TEST_F(DeviceDispatchTest, ShowDashboardWithoutSnapshotIsTheWelcomeScreen) {
    surface->apply_message(msg::ShowDashboard{});
    EXPECT_EQ(screen(), "welcome");
}

// The answer is "Newer" because the fake's queues change before the second refresh starts. Both
// refreshes ask the service for scanners, so the loop at the end takes two such calls as the sign
// that the replaced refresh has got that far too.
TEST_F(DeviceDispatchTest, RefreshShowsLoadingClearsTheNoticeAndAppliesOnlyTheNewerResult) {
    surface->snapshot = snapshot_of({queue_named("Old")});
    surface->notice = Notice{"t", "b", true};
    surface->apply_message(msg::Refresh{});
    EXPECT_FALSE(surface->notice);
    EXPECT_EQ(screen(), "loading");
    ASSERT_TRUE(surface->refresh_rx);
    // The first refresh's answer goes nowhere once a second one replaces its receiver.
    fake->set_queues(std::vector<hp::PrintQueue>{queue_named("Newer")});
    surface->apply_message(msg::Refresh{});
    // An empty receiver means the snapshot was delivered, so the queues may be read from here on.
    ASSERT_TRUE(finish_refresh());
    ASSERT_TRUE(surface->snapshot->queues);
    EXPECT_EQ(surface->snapshot->queues->at(0).name, "Newer");
    EXPECT_EQ(screen(), "dashboard");
    // The replaced refresh still runs to its end; let it finish before the next test's service.
    for (int i = 0; i < 5000 && fake->calls_of("scanners").size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// There is room for one id awaiting confirmation, so asking about job 9 withdraws the question
// about job 7.
TEST_F(DeviceDispatchTest, RequestCancelRemembersOnlyTheLatestJob) {
    surface->apply_message(msg::RequestCancelJob{"Studio-7"});
    EXPECT_EQ(surface->pending_cancel, "Studio-7");
    EXPECT_EQ(screen(), "loading");  // no snapshot yet: the screen does not change
    surface->apply_message(msg::RequestCancelJob{"Studio-9"});
    EXPECT_EQ(surface->pending_cancel, "Studio-9");

    // Both jobs are still waiting and so both can be cancelled: job 7 offers the plain button and
    // job 9 the confirming one.
    surface->snapshot = snapshot_of({queue_named("Studio")}, {job_with("Studio-7", "Studio", hp::JobState::Waiting),
                                                               job_with("Studio-9", "Studio", hp::JobState::Waiting)});
    surface->apply_message(msg::ShowQueue{});
    EXPECT_EQ(screen(), "queue");
    // Only job 9 asks for confirmation.
    std::vector<std::string> labels = screens::testing::button_labels(*surface->root);
    // Labels are compared whole, so "Confirm cancel" does not count as a "Cancel" as well.
    EXPECT_EQ(std::ranges::count(labels, std::string("Confirm cancel")), 1);
    EXPECT_EQ(std::ranges::count(labels, std::string("Cancel")), 1);
}

// One request with the service operation and arguments it must lead to, and the notice for either
// outcome. The name becomes the last part of the test's name.
struct RequestCase {
    const char* name;
    SurfaceMessage message;
    std::string operation;
    std::vector<std::string> args;
    Notice success;
    Notice failure;
};

class RequestTest : public DispatchTest, public ::testing::WithParamInterface<RequestCase> {};

// Runs the request twice on one surface, first with a service that agrees and then with one that
// refuses.
TEST_P(RequestTest, StartsItsJobWithoutRebuildingAndReportsTheFixedTexts) {
    const RequestCase& c = GetParam();
    for (bool succeed : {true, false}) {
        // Without this the second round would also count the call of the first, and the check for
        // exactly one call would fail.
        fake->clear_calls();
        // The service's own words appear in none of the expected notices, so the comparison below
        // also shows that they are not passed on to the user.
        if (!succeed) fake->set_status(std::unexpected(std::string("printer said no")));
        surface->pending_cancel = "Studio-1";
        // Kept for comparing addresses: a rebuilt screen would be a different root widget.
        const vask_ui::widget::Widget* before = surface->root.get();
        surface->apply_message(c.message);
        EXPECT_EQ(surface->root.get(), before) << "a request does not rebuild the screen";
        // The answer is inspected but not applied, so no refresh starts between the two rounds.
        std::optional<SurfaceMessage> outcome = wait_for_message();
        ASSERT_TRUE(outcome);
        auto* finished = std::get_if<msg::OperationFinished>(&*outcome);
        ASSERT_NE(finished, nullptr);
        EXPECT_EQ(finished->notice, succeed ? c.success : c.failure);
        std::vector<hp::testing::FakeCall> calls = fake->calls_of(c.operation);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, c.args);
        // Sending the cancellation uses up the pending confirmation. The id was set before the
        // message, so finding it empty is the message's doing.
        if (std::holds_alternative<msg::CancelJob>(c.message)) {
            EXPECT_FALSE(surface->pending_cancel);
        }
    }
}

// The service receives the queue name as it is, while notices show it readably: "Office_laser-2"
// becomes "Office laser 2". Adding a printer passes on the address and the name but not "Hall".
// Resume and pause share one operation and differ in the recorded "true" or "false".
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestTest,
    ::testing::Values(
        RequestCase{"AddPrinter",
                    msg::AddPrinter{{"ipps://office.local/ipp/print", "Office_laser-2", "Hall"}},
                    "add_driverless",
                    {"ipps://office.local/ipp/print", "Office_laser-2"},
                    {"Printer added", "Office laser 2 is ready for your apps.", true},
                    {"Could not add printer", "Check that Office laser 2 is awake and connected, then try again.",
                     false}},
        RequestCase{"SetDefault",
                    msg::SetDefaultPrinter{"Front_desk"},
                    "set_default",
                    {"Front_desk"},
                    {"Preferred printer changed", "New documents will use Front desk unless you choose another printer.",
                     true},
                    {"Could not change the preferred printer", "Front desk is still available; try again in a moment.",
                     false}},
        RequestCase{"Resume",
                    msg::SetPrinterEnabled{"Studio", true},
                    "set_enabled",
                    {"Studio", "true"},
                    {"Printer resumed", "Waiting documents can print now.", true},
                    {"Could not resume printer", "Nothing changed. Check the printer connection and try again.", false}},
        RequestCase{"Pause",
                    msg::SetPrinterEnabled{"Studio", false},
                    "set_enabled",
                    {"Studio", "false"},
                    {"Printer paused", "Documents will wait until you resume it.", true},
                    {"Could not pause printer", "Nothing changed. Check the printer connection and try again.", false}},
        RequestCase{"Cancel",
                    msg::CancelJob{"Studio-1"},
                    "cancel_job",
                    {"Studio-1"},
                    {"Document canceled", "It was removed from the printer.", true},
                    {"Could not cancel document", "The document may still print. Check the queue and try again.",
                     false}},
        RequestCase{"Retry",
                    msg::RetryJob{"Studio-3"},
                    "retry_job",
                    {"Studio-3"},
                    {"Document sent again", "It is back in the print queue.", true},
                    {"Could not try again", "Check the printer, then try again.", false}}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// With no page under review, a finished operation starts a refresh in the background. The old
// screen stays until the snapshot arrives, and the notice must survive until then, whereas a
// refresh the user asks for clears it.
TEST_F(DeviceDispatchTest, OperationFinishedRefreshesWithoutLoadingAndTheResultShowsTheNotice) {
    surface->snapshot = snapshot_of({queue_named("Studio")});
    surface->apply_message(msg::ShowQueue{});
    const Notice notice{"Printer paused", "Documents will wait until you resume it.", true};
    surface->apply_message(msg::OperationFinished{notice});
    EXPECT_EQ(surface->notice, notice);
    EXPECT_EQ(screen(), "queue");  // not rebuilt, no loading screen
    ASSERT_TRUE(surface->refresh_rx);
    ASSERT_TRUE(finish_refresh());
    EXPECT_EQ(screen(), "dashboard");
    EXPECT_EQ(banner_title(*surface->root), "Printer paused");
}

// A page under review makes the difference here: the notice has to appear at once on the review
// screen, and a refresh would end in another screen.
TEST_F(DeviceDispatchTest, OperationFinishedDuringReviewRebuildsTheScanScreenWithoutRefresh) {
    surface->snapshot = snapshot_of({queue_named("Studio")});
    surface->pages.push_back(page_of(8, 8));
    surface->current_page = surface->pages[0].clone();
    surface->apply_message(msg::OperationFinished{Notice{"Scanned page saved", "Saved a.png.", true}});
    EXPECT_FALSE(surface->refresh_rx);
    EXPECT_EQ(screen(), "scan review");
    EXPECT_EQ(banner_title(*surface->root), "Scanned page saved");
}

// Two searches overlap and both answers are applied; a newer search does not silence an older one,
// as a newer refresh does.
TEST_F(DeviceDispatchTest, EachSearchShowsSearchingAndEachResultRebuilds) {
    // Set before the first search, because the job may ask the service as soon as it starts.
    fake->set_discovered(std::vector<hp::DiscoveredPrinter>{{"ipps://a.local/ipp/print", "Hall_printer", {}}});
    surface->apply_message(msg::FindPrinters{});
    EXPECT_EQ(screen(), "add printer");
    EXPECT_TRUE(screens::testing::has_text(*surface->root, "Looking nearby"));
    surface->apply_message(msg::FindPrinters{});
    for (int i = 0; i < 2; ++i) {
        std::optional<SurfaceMessage> arrived = wait_for_message();
        ASSERT_TRUE(arrived);
        ASSERT_TRUE(std::holds_alternative<msg::DiscoveryFinished>(*arrived));
        // Reset so that the second answer must rebuild the screen as well, not merely find it as
        // the first one left it.
        surface->root = screens::loading_view();
        surface->apply_message(std::move(*arrived));
        EXPECT_EQ(screen(), "add printer");
        EXPECT_FALSE(screens::testing::has_text(*surface->root, "Looking nearby"));
    }
    EXPECT_EQ(fake->calls_of("discover_driverless").size(), 2u);
}

}  // namespace
}  // namespace pagewell::surface::testing
