// "Cancel" only asks; the question stays with the surface until "Confirm cancel" answers it or
// "Cancel" on another document moves it there. Navigation and refreshes keep it.

#include <gtest/gtest.h>

#include <functional>

#include "dispatch_fixture.hpp"

namespace pagewell::surface::testing {
namespace {

using screens::testing::button_labelled;
using screens::testing::press_and_drain;

constexpr const char* kWarning = "Cancel this document?";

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

    // The job whose card offers "Confirm cancel" on the queue screen, read from what the button posts.
    std::optional<std::string> confirmed_job() {
        vask_ui::widget::button::Button* confirm = button_labelled(*surface->root, "Confirm cancel");
        if (confirm == nullptr) return std::nullopt;
        std::vector<SurfaceMessage> posted = press_and_drain(*confirm, surface->message_rx);
        if (posted.size() != 1) return std::nullopt;
        const auto* cancel = std::get_if<msg::CancelJob>(&posted.front());
        if (cancel == nullptr) return std::nullopt;
        return cancel->job_id;
    }
    bool warns() { return banner_title(*surface->root) == std::optional<std::string>(kWarning); }
};

TEST_F(PendingCancel, StaysUntilConfirmedOrMoved) {
    struct Case {
        const char* name;
        std::function<void()> act;
        std::optional<std::string> pending;    // what the surface then awaits confirmation for
        bool warning;                          // the queue screen, shown again, warns
        std::optional<std::string> confirms;   // the card that then offers "Confirm cancel"
    };
    const auto leave_and_return = [this](SurfaceMessage leave) {
        return [this, leave] {
            surface->apply_message(leave);
            surface->apply_message(msg::ShowQueue{});
        };
    };
    // A refresh whose answer lists only `job`, then the queue again.
    const auto refresh_listing = [this](std::string job) {
        return [this, job] {
            fake->set_jobs(std::vector<hp::PrintJob>{job_with(job, "Studio", hp::JobState::Waiting)});
            surface->apply_message(msg::Refresh{});
            ASSERT_TRUE(finish_refresh());
            surface->apply_message(msg::ShowQueue{});
        };
    };
    const std::vector<Case> cases = {
        {"back to the dashboard and again to the queue", leave_and_return(msg::ShowDashboard{}), "Studio-7", true,
         "Studio-7"},
        {"to the history and back", leave_and_return(msg::ShowHistory{}), "Studio-7", true, "Studio-7"},
        {"to device help and back", leave_and_return(msg::ShowDiagnostics{}), "Studio-7", true, "Studio-7"},
        {"to a printer and back", leave_and_return(msg::ShowPrinter{"Studio"}), "Studio-7", true, "Studio-7"},
        {"to add a printer and back", leave_and_return(msg::FindPrinters{}), "Studio-7", true, "Studio-7"},
        {"to scanning and back", leave_and_return(msg::OpenScan{}), "Studio-7", true, "Studio-7"},
        {"a refresh that still lists the job", refresh_listing("Studio-7"), "Studio-7", true, "Studio-7"},
        {"a refresh that no longer lists the job", refresh_listing("Studio-9"), "Studio-7", true, std::nullopt},
        {"\"Cancel\" on another job",
         [this] { surface->apply_message(msg::RequestCancelJob{"Studio-9"}); }, "Studio-9", true,
         "Studio-9"},
        {"a request that does not change the screen",
         [this] {
             surface->apply_message(msg::RetryJob{"Studio-9"});
             ASSERT_TRUE(wait_for_message());  // the retry's outcome, left unapplied
         },
         "Studio-7", true, "Studio-7"},
        {"\"Confirm cancel\"",
         [this] {
             surface->apply_message(msg::CancelJob{"Studio-7"});
             ASSERT_TRUE(wait_for_message());  // the cancel's outcome, left unapplied
             surface->apply_message(msg::ShowQueue{});
         },
         std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->set_jobs(std::vector<hp::PrintJob>{});
        surface->snapshot = snapshot_of({queue_named("Studio")},
                                        {job_with("Studio-7", "Studio", hp::JobState::Waiting),
                                         job_with("Studio-9", "Studio", hp::JobState::Waiting)});
        surface->apply_message(msg::ShowQueue{});
        surface->apply_message(msg::RequestCancelJob{"Studio-7"});
        ASSERT_EQ(confirmed_job(), "Studio-7");

        c.act();
        EXPECT_EQ(surface->pending_cancel, c.pending);
        EXPECT_EQ(warns(), c.warning);
        EXPECT_EQ(confirmed_job(), c.confirms);
        // A refresh that a step started runs to its end before the next case.
        finish_refresh();
    }
}

}  // namespace
}  // namespace pagewell::surface::testing
