/*
 * Feeds the add-printer screen each kind of discovery result (still searching, failed, nothing
 * found, printers found) and checks the cards, texts and buttons it builds. The fixture's channel
 * closes the loop: the view gets the sending end, a test presses a button found in the widget
 * tree, and the receiving end shows which message that press posted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/add_printer_view.hpp"
#include "screens_tree.hpp"
#include "vask_ui/widget/progress_bar.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using model::DiscoveredPrinter;
using model::SurfaceMessage;
namespace msg = model::msg;

// Leaves out the way back, so that a test can count just the buttons that belong to the discovery
// result. The pointers lead into the screen's own tree and must not outlive it.
std::vector<Button*> screen_buttons(Widget& screen) {
    std::vector<Button*> buttons = buttons_of(screen);
    std::erase_if(buttons, [](Button* b) { return b->id() == "pagewell.back"; });
    return buttons;
}

class AddPrinterScreen : public ::testing::Test {
protected:
    Channel channel;
};

TEST_F(AddPrinterScreen, SearchingHasNoButtonBesidesTheWayBack) {
    BoxedWidget screen = add_printer_view(std::nullopt, *channel.tx);
    EXPECT_TRUE(screen_buttons(*screen).empty());
    EXPECT_EQ(buttons_of(*screen).size(), 1u);
    EXPECT_EQ(cards_titled(*screen, "Looking nearby").size(), 1u);
    const auto bars = find_all<vask_ui::widget::progress_bar::ProgressBar>(*screen);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_TRUE(bars[0]->animated());
    EXPECT_EQ(bars[0]->label(), std::optional<std::string>("Finding nearby printers"));
}

TEST_F(AddPrinterScreen, FailureAndNothingFoundSearchAgainUnderOneKey) {
    struct Case {
        DiscoveryResult result;
        std::string card;
        std::string sentence;
        std::string label;
    };
    // Both cases hold a finished search, unlike std::nullopt, which means it is still running. An
    // error and an empty list get different words but the same button key and message.
    const std::vector<Case> cases = {
        {std::unexpected("avahi is down"), "Could not search right now", "Check your network connection and try again.",
         "Try again"},
        {std::vector<DiscoveredPrinter>{}, "No printers found",
         "Make sure the printer is awake and connected to the same network, then search again.", "Search again"},
    };
    for (const Case& c : cases) {
        BoxedWidget screen = add_printer_view(c.result, *channel.tx);
        EXPECT_EQ(cards_titled(*screen, c.card).size(), 1u) << c.card;
        EXPECT_TRUE(has_text(*screen, c.sentence)) << c.card;
        // The error's own text stays off the screen; the user gets the general sentence instead.
        EXPECT_FALSE(has_text(*screen, "avahi is down"));
        const std::vector<Button*> buttons = screen_buttons(*screen);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->id(), "pagewell.discover.retry");
        EXPECT_EQ(buttons[0]->label(), c.label);
        EXPECT_EQ(press_and_drain(*buttons[0], *channel.rx), std::vector<SurfaceMessage>{msg::FindPrinters{}});
    }
}

TEST_F(AddPrinterScreen, OneCardPerPrinterCarryingItsOwnRecord) {
    // The first two printers share a name and so a button id; only their addresses and locations
    // differ. Comparing the whole record posted by each press proves that each button kept its own
    // printer.
    const std::vector<DiscoveredPrinter> found = {
        {"ipps://10.0.0.5/ipp/print", "Office_Laser-2", "Second floor"},
        {"ipps://10.0.0.6/ipp/print", "Office_Laser-2", std::nullopt},
        {"ipps://10.0.0.7/ipp/print", "Lab", ""},
    };
    BoxedWidget screen = add_printer_view(DiscoveryResult(found), *channel.tx);
    EXPECT_EQ(cards_titled(*screen, "Office_Laser-2").size(), 2u);  // the name as found, not a display name
    const std::vector<Button*> buttons = screen_buttons(*screen);
    ASSERT_EQ(buttons.size(), 3u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(buttons[i]->id(), "pagewell.discover.add." + found[i].name);
        EXPECT_EQ(buttons[i]->label(), "Add");
        EXPECT_TRUE(buttons[i]->primary);
        EXPECT_EQ(buttons[i]->icon, 18);
        EXPECT_EQ(press_and_drain(*buttons[i], *channel.rx), std::vector<SurfaceMessage>{msg::AddPrinter{found[i]}});
    }
    const auto office = cards_titled(*screen, "Office_Laser-2");
    EXPECT_EQ(texts_of(*office[0]), (std::vector<std::string>{"Office_Laser-2", "Ready to add", "Second floor"}));
    EXPECT_EQ(texts_of(*office[1]), (std::vector<std::string>{"Office_Laser-2", "Ready to add", "Nearby"}));
    const auto lab = cards_titled(*screen, "Lab");
    ASSERT_EQ(lab.size(), 1u);
    // An empty location is shown as it is. Only an absent one, as for the second office printer,
    // becomes "Nearby".
    EXPECT_EQ(texts_of(*lab[0]), (std::vector<std::string>{"Lab", "Ready to add", ""}));
}

}  // namespace
}  // namespace pagewell::screens
