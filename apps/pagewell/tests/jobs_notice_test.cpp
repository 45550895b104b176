/*
 * Runs each notice job directly on the test's thread against the fake service and checks both
 * ends: the call the service recorded and the message sent back. One table pairs every job with
 * the call it must cause, and both tests walk through it, so a new row is covered for success,
 * failure and a lost receiver. The jobs have returned before anything is checked, so messages are
 * drained without waiting.
 */
#include <gtest/gtest.h>

#include <functional>

#include "jobs/notice_jobs.hpp"
#include "jobs_fixtures.hpp"

namespace pagewell::jobs {
namespace {

using namespace testing;
using model::Notice;
using model::OutcomeTexts;

// Four different texts, so a title and body taken from the wrong pair or swapped would show.
const OutcomeTexts kTexts{"Done title", "Done body", "Failed title", "Failed body"};
// The fake service's error. The notice is compared as a whole with the fixed failure texts, so a
// job that let this through would fail.
const std::string kBackendText = "ipp: server-error-internal-error (do not show)";

struct NoticeCase {
    const char* label;
    std::function<void(MessageSender)> run;
    // The operation's name and its arguments as text: the number 99 is expected as "99" and a flag
    // as "true" or "false".
    hp::testing::FakeCall expected_call;
};

std::vector<NoticeCase> notice_cases() {
    return {
        {"add_printer",
         [](MessageSender s) { run_add_printer(std::move(s), "ipps://studio.local:631/ipp/print", "Studio", kTexts); },
         {"add_driverless", {"ipps://studio.local:631/ipp/print", "Studio"}}},
        {"set_default", [](MessageSender s) { run_set_default(std::move(s), "Office_Laser", kTexts); },
         {"set_default", {"Office_Laser"}}},
        {"pause", [](MessageSender s) { run_set_enabled(std::move(s), "Office_Laser", false, kTexts); },
         {"set_enabled", {"Office_Laser", "false"}}},
        {"resume", [](MessageSender s) { run_set_enabled(std::move(s), "Office_Laser", true, kTexts); },
         {"set_enabled", {"Office_Laser", "true"}}},
        {"cancel_job", [](MessageSender s) { run_cancel_job(std::move(s), "Office_Laser-12", kTexts); },
         {"cancel_job", {"Office_Laser-12"}}},
        {"retry_job", [](MessageSender s) { run_retry_job(std::move(s), "Office_Laser-13", kTexts); },
         {"retry_job", {"Office_Laser-13"}}},
        {"print_document",
         [](MessageSender s) { run_print_document(std::move(s), "Office_Laser", "/home/u/a b.pdf", 99, true, kTexts); },
         {"print_document", {"Office_Laser", "/home/u/a b.pdf", "99", "true"}}},
    };
}

class NoticeJobs : public WithService<> {};

TEST_F(NoticeJobs, EachJobCallsItsOperationOnceAndReportsThePairOfItsOutcome) {
    for (const bool succeeds : {true, false}) {
        for (const auto& c : notice_cases()) {
            SCOPED_TRACE(std::string(c.label) + (succeeds ? " succeeding" : " failing"));
            // The fake lives for the whole test, so calls left from the previous case would break
            // the comparison with a single expected call.
            service->clear_calls();
            service->set_status(succeeds ? hp::Status{} : hp::Status(std::unexpected(kBackendText)));
            auto [tx, rx] = vask_ui::channel::make_channel<model::SurfaceMessage>();
            c.run(std::move(tx));

            EXPECT_EQ(service->calls(), std::vector<hp::testing::FakeCall>{c.expected_call});
            auto messages = drain(rx);
            // Has to stop the test here, because the next line reads the first message.
            ASSERT_EQ(messages.size(), 1u);
            auto* finished = std::get_if<model::msg::OperationFinished>(&messages[0]);
            ASSERT_NE(finished, nullptr);
            const Notice expected = succeeds ? Notice{"Done title", "Done body", true}
                                             : Notice{"Failed title", "Failed body", false};
            EXPECT_EQ(finished->notice, expected);
        }
    }
}

TEST_F(NoticeJobs, AReceiverThatIsGoneLosesTheNoticeQuietly) {
    for (const auto& c : notice_cases()) {
        SCOPED_TRACE(c.label);
        service->clear_calls();
        // The receiver is moved into the inner block below and destroyed there, before the job
        // runs, so the job sends into a closed channel.
        auto channel = vask_ui::channel::make_channel<model::SurfaceMessage>();
        MessageSender tx = std::move(channel.first);
        { auto dropped = std::move(channel.second); }
        c.run(std::move(tx));
        EXPECT_EQ(service->calls().size(), 1u);  // the work is still done
    }
}

}  // namespace
}  // namespace pagewell::jobs
