/*
 * Checks the path of a PickRequest with choosers installed by the test in place of the desktop's:
 * what the chooser is given, and what reaches the receiver when it answers, throws or never
 * starts. send() hands the request to a thread and returns a receiver, which wait_for polls.
 * Chooser and thread starter are shared by the process, so each test puts back what it replaced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <string>
#include <vector>
#include <thread>

#include "vask_ui/portal/pick.hpp"
#include "vask_ui/thread/spawn.hpp"

namespace vask_ui::portal {
namespace {

// Tries for at least two seconds; the messages tell a sender dropped without an answer from one
// that stayed silent.
PickResult wait_for(channel::Receiver<PickResult>& rx) {
    for (int i = 0; i < 2000; ++i) {
        auto r = rx.try_receive();
        if (auto* v = std::get_if<PickResult>(&r)) return *v;
        if (std::holds_alternative<channel::Disconnected>(r)) return Failed{"vanished"};
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Failed{"timed out"};
}

TEST(PickRequest, InstalledChooserSeesTheWholeRequestAndAnswersOnce) {
    PickRequest seen = PickRequest::open("", "");
    install_chooser([&seen](const PickRequest& r) {
        seen = r;
        return PickResult(Picked{"/tmp/report.pdf"});
    });
    auto rx = PickRequest::open("Choose a document", "Open")
                  .thread_name("pagewell-document-picker")
                  .filter(FileFilter("Documents and images").mimetype("application/pdf").mimetype("text/plain"))
                  .all_files()
                  .send();
    EXPECT_EQ(wait_for(rx), PickResult(Picked{"/tmp/report.pdf"}));
    // Put back before the checks, so that a fatal one cannot leave behind a chooser that refers to
    // seen.
    restore_desktop_chooser();
    EXPECT_EQ(seen.title(), "Choose a document");
    EXPECT_EQ(seen.chooser_thread_name(), "pagewell-document-picker");
    ASSERT_EQ(seen.filters().size(), 1u);
    EXPECT_EQ(seen.filters()[0].mime_types(), (std::vector<std::string>{"application/pdf", "text/plain"}));
    EXPECT_TRUE(seen.offers_all_files());
    // One answer, then the chooser's sender is gone.
    EXPECT_TRUE(std::holds_alternative<channel::Disconnected>(rx.try_receive()));
}

TEST(PickRequest, SaveCarriesTheSuggestedName) {
    install_chooser([](const PickRequest& r) { return PickResult(Picked{"/tmp/" + r.suggested_name()}); });
    auto rx = PickRequest::save("Save", "Save", "Scanned page.png").send();
    EXPECT_EQ(wait_for(rx), PickResult(Picked{"/tmp/Scanned page.png"}));
    restore_desktop_chooser();
}

TEST(PickRequest, AChooserThatThrowsAnswersWithAFailure) {
    install_chooser([](const PickRequest&) -> PickResult { throw std::bad_alloc(); });
    auto rx = PickRequest::open("Choose a document", "Open").send();
    const PickResult answer = wait_for(rx);
    restore_desktop_chooser();
    ASSERT_TRUE(std::holds_alternative<Failed>(answer));
    // Other words than wait_for's own show that the exception became an answer, not just a lost
    // sender.
    EXPECT_NE(std::get<Failed>(answer).message, "vanished");
}

TEST(PickRequest, AChooserWhoseThreadCannotStartVanishesAtOnce) {
    std::vector<std::string> asked;
    bool chosen = false;
    // Refuses the start, so the request's work is dropped unrun and its sender goes with it; the
    // receiver is disconnected with no wait.
    thread::install_starter([&asked](std::string_view name, std::function<void()>) {
        asked.emplace_back(name);
        return false;
    });
    install_chooser([&chosen](const PickRequest&) {
        chosen = true;
        return PickResult(Cancelled{});
    });
    auto rx = PickRequest::save("Save", "Save", "Scanned page.png").thread_name("pagewell-scan-save-picker").send();
    thread::install_starter(nullptr);
    restore_desktop_chooser();
    EXPECT_TRUE(std::holds_alternative<channel::Disconnected>(rx.try_receive()));
    EXPECT_FALSE(chosen);
    // The starter gets the full 25-byte name; cutting it to 15 is left to start_detached.
    EXPECT_EQ(asked, std::vector<std::string>{"pagewell-scan-save-picker"});
}

}  // namespace
}  // namespace vask_ui::portal
