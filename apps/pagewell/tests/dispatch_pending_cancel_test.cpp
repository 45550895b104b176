// "Cancel" asks once: the confirmation belongs to the queue screen on which it was asked, and is
// forgotten when that screen is left or a refresh no longer lists the document.

#include <gtest/gtest.h>

#include "dispatch_fixture.hpp"

namespace pagewell::surface::testing {
namespace {

using screens::testing::button_labels;

class PendingCancel : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        surface->snapshot = snapshot_of({queue_named("Studio")},
                                        {job_with("Studio-7", "Studio", hp::JobState::Waiting),
                                         job_with("Studio-9", "Studio", hp::JobState::Waiting)});
        surface->apply_message(msg::ShowQueue{});
        surface->apply_message(msg::RequestCancelJob{"Studio-7"});
        ASSERT_EQ(surface->pending_cancel, "Studio-7");
    }
    bool offers_confirm() {
        const std::vector<std::string> labels = button_labels(*surface->root);
        return std::ranges::find(labels, std::string("Confirm cancel")) != labels.end();
    }
};

TEST_F(PendingCancel, LeavingTheQueueForgetsItAndTheNextVisitAsksAgain) {
    struct Case {
        const char* name;
        SurfaceMessage leave;
    };
    const std::vector<Case> cases = {
        {"back to the dashboard", msg::ShowDashboard{}},
        {"to the history", msg::ShowHistory{}},
        {"to device help", msg::ShowDiagnostics{}},
        {"to a printer", msg::ShowPrinter{"Studio"}},
        {"to add a printer", msg::FindPrinters{}},
        {"to scanning", msg::OpenScan{}},
        {"a refresh", msg::Refresh{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface->apply_message(msg::ShowQueue{});
        surface->apply_message(msg::RequestCancelJob{"Studio-7"});
        ASSERT_TRUE(offers_confirm());
        surface->apply_message(c.leave);
        EXPECT_FALSE(surface->pending_cancel);
        surface->apply_message(msg::ShowQueue{});
        EXPECT_FALSE(offers_confirm());
        EXPECT_FALSE(banner_title(*surface->root));
        finish_refresh();
    }
}

TEST_F(PendingCancel, StayingOnTheQueueKeepsIt) {
    // Showing the queue again, or a request that does not change the screen, keeps the question.
    surface->apply_message(msg::ShowQueue{});
    EXPECT_EQ(surface->pending_cancel, "Studio-7");
    surface->apply_message(msg::RetryJob{"Studio-9"});
    EXPECT_EQ(surface->pending_cancel, "Studio-7");
    EXPECT_TRUE(offers_confirm());
    ASSERT_TRUE(wait_for_message());  // the retry's outcome, left unapplied
}

TEST_F(PendingCancel, ARefreshThatNoLongerListsTheJobForgetsIt) {
    fake->set_jobs(std::vector<hp::PrintJob>{job_with("Studio-9", "Studio", hp::JobState::Waiting)});
    surface->refresh_rx = start_refresh_thread();
    ASSERT_TRUE(finish_refresh());
    EXPECT_FALSE(surface->pending_cancel);
    surface->apply_message(msg::ShowQueue{});
    EXPECT_FALSE(offers_confirm());
    EXPECT_FALSE(banner_title(*surface->root));
}

}  // namespace
}  // namespace pagewell::surface::testing
