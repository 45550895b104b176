/*
 * Checks the screen for one printer: its heading and status, its four controls, and its supply
 * levels. A test fills in a PrintQueue, passes it with the channel's sending end to
 * printer_controls_view, and searches the returned tree for texts, buttons and bars. Pressing a
 * button posts a message that is drained from the receiving end of the same channel and compared
 * whole.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/printer_controls_view.hpp"
#include "screens_tree.hpp"
#include "vask_ui/widget/progress_bar.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using model::SurfaceMessage;
using vask_ui::widget::progress_bar::ProgressBar;
namespace msg = model::msg;
namespace hp = hostops::printing;

// Sets just the name. Tests that expect "Pause printer" or "Make preferred" from such a queue rely
// on PrintQueue's defaults: accepting documents, not paused, and not the default printer.
hp::PrintQueue queue_named(std::string name) {
    hp::PrintQueue queue;
    queue.name = std::move(name);
    return queue;
}

class PrinterControlsScreen : public ::testing::Test {
protected:
    Channel channel;
};

TEST_F(PrinterControlsScreen, PauseOrResumeByAcceptingAndState) {
    struct Case {
        bool accepting;
        hp::QueueState state;
        std::string label;
        bool enabled;
    };
    // Resume is offered when the queue does not accept documents, whatever its state, and also
    // when it accepts them but is paused. The other accepting states, even Unreachable, offer
    // Pause.
    const std::vector<Case> cases = {
        {false, hp::QueueState::Printing, "Resume printer", true},
        {false, hp::QueueState::Ready, "Resume printer", true},
        {false, hp::QueueState::Paused, "Resume printer", true},
        {true, hp::QueueState::Paused, "Resume printer", true},
        {true, hp::QueueState::Ready, "Pause printer", false},
        {true, hp::QueueState::Printing, "Pause printer", false},
        {true, hp::QueueState::Unreachable, "Pause printer", false},
    };
    for (const Case& c : cases) {
        hp::PrintQueue queue = queue_named("Studio_printer");
        queue.accepting = c.accepting;
        queue.state = c.state;
        BoxedWidget screen = printer_controls_view(queue, *channel.tx);
        Button* toggle = button_labelled(*screen, c.label);
        ASSERT_NE(toggle, nullptr) << c.label << c.accepting;
        EXPECT_EQ(toggle->id(), "pagewell.device.enabled");
        // The flag is the state being asked for, not the present one: "Resume printer" sends true
        // and "Pause printer" sends false. Both labels belong to one button id.
        const SurfaceMessage wanted = msg::SetPrinterEnabled{"Studio_printer", c.enabled};
        EXPECT_EQ(press_and_drain(*toggle, *channel.rx), std::vector<SurfaceMessage>{wanted});
    }
}

TEST_F(PrinterControlsScreen, PreferredPrinterHasNoMakePreferred) {
    hp::PrintQueue preferred = queue_named("Studio_printer");
    preferred.is_default = true;
    BoxedWidget screen = printer_controls_view(preferred, *channel.tx);
    EXPECT_TRUE(has_text(*screen, "Preferred printer"));
    EXPECT_EQ(button_labelled(*screen, "Make preferred"), nullptr);

    // The same queue without the default flag. It shows that the flag alone swaps the status text
    // and brings the button back, and that the message names the queue by its raw name.
    BoxedWidget other = printer_controls_view(queue_named("Studio_printer"), *channel.tx);
    EXPECT_TRUE(has_text(*other, "Available to your apps"));
    Button* make = button_labelled(*other, "Make preferred");
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make->id(), "pagewell.device.default");
    EXPECT_EQ(press_and_drain(*make, *channel.rx), std::vector<SurfaceMessage>{msg::SetDefaultPrinter{"Studio_printer"}});
}

TEST_F(PrinterControlsScreen, ControlsCardHoldsTheFourControlsInOrder) {
    BoxedWidget screen = printer_controls_view(queue_named("Studio_printer"), *channel.tx);
    const auto cards = cards_titled(*screen, "Printer controls");
    ASSERT_EQ(cards.size(), 1u);
    const std::vector<Button*> buttons = buttons_of(*cards[0]);
    struct Expected {
        std::string key;
        std::string label;
        SurfaceMessage message;
    };
    const std::vector<Expected> expected = {
        {"pagewell.device.enabled", "Pause printer", msg::SetPrinterEnabled{"Studio_printer", false}},
        {"pagewell.device.default", "Make preferred", msg::SetDefaultPrinter{"Studio_printer"}},
        {"pagewell.device.queue", "View print queue", msg::ShowQueue{}},
        {"pagewell.device.diagnostics", "Check printer", msg::ShowDiagnostics{}},
    };
    // Has to stop the test on a mismatch, because the loop indexes buttons by the length of
    // expected.
    ASSERT_EQ(buttons.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(buttons[i]->id(), expected[i].key);
        EXPECT_EQ(buttons[i]->label(), expected[i].label);
        EXPECT_EQ(press_and_drain(*buttons[i], *channel.rx), std::vector<SurfaceMessage>{expected[i].message});
    }
}

TEST_F(PrinterControlsScreen, NoSuppliesReported) {
    // A queue without a supply list and one with an empty list must read the same: the card stays,
    // with the sentence and no bars.
    for (const bool present : {false, true}) {
        hp::PrintQueue queue = queue_named("Studio_printer");
        if (present) queue.supplies = std::vector<hp::SupplyLevel>{};
        BoxedWidget screen = printer_controls_view(queue, *channel.tx);
        const auto cards = cards_titled(*screen, "Ink and toner");
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_TRUE(has_text(*cards[0], "This printer does not report supply levels.")) << present;
        EXPECT_TRUE(find_all<ProgressBar>(*screen).empty());
    }
}

TEST_F(PrinterControlsScreen, EverySupplyIsShownAndAMissingLevelReadsZero) {
    hp::PrintQueue queue = queue_named("Studio_printer");
    // The level 72 appears twice, as "72%" in the text and as 0.72 in the bar. The second supply
    // has no level, and it is still listed, with 0% and an empty bar, instead of being left out.
    queue.supplies = std::vector<hp::SupplyLevel>{{"Black toner", "#111111", 72}, {"Waste", std::nullopt, std::nullopt}};
    BoxedWidget screen = printer_controls_view(queue, *channel.tx);
    const auto cards = cards_titled(*screen, "Ink and toner");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(has_text(*cards[0], "Black toner: 72% remaining"));
    EXPECT_TRUE(has_text(*cards[0], "Waste: 0% remaining"));
    const auto bars = find_all<ProgressBar>(*cards[0]);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_DOUBLE_EQ(bars[0]->fraction(), 0.72);
    EXPECT_EQ(bars[0]->label(), std::optional<std::string>("Black toner level"));
    EXPECT_DOUBLE_EQ(bars[1]->fraction(), 0.0);
}

TEST_F(PrinterControlsScreen, TitledWithTheDisplayNameOverTheStatus) {
    hp::PrintQueue queue = queue_named("Studio_printer");
    queue.accepting = false;
    BoxedWidget screen = printer_controls_view(queue, *channel.tx);
    const std::vector<std::string> texts = texts_of(*screen);
    // Guards the fixed positions read below. The order is part of the check: display name with the
    // underscore turned into a space, then the subtitle, then the status, which here reports that
    // accepting is false.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Studio printer");
    EXPECT_EQ(texts[1], "Status, supplies, and controls");
    EXPECT_EQ(texts[2], "Not accepting new documents");
    const auto headings = find_all<vask_ui::widget::text::Text>(*screen);
    // Position 2 is taken to be the status line again, this time as a Text widget, so that its
    // size can be read.
    EXPECT_EQ(headings[2]->size(), 21.0f);
}

}  // namespace
}  // namespace pagewell::screens
