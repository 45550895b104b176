#include <gtest/gtest.h>

#include "pick_answer.hpp"
#include "vask_ui/portal/pick.hpp"

namespace vask_ui::portal {
namespace {

using testing::wait_for;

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

}  // namespace
}  // namespace vask_ui::portal
