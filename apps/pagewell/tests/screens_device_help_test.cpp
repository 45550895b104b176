/*
 * Builds the device help screen from hand-made snapshots and checks the widget tree that comes
 * back. Most tests run the same path: a snapshot and the fixture's sender go into
 * device_help_view, helpers such as cards_titled and buttons_of pick out the parts, and
 * press_and_drain presses a button and compares the messages that arrive on the receiver. The
 * mapping from a printer's condition keyword to advice is tested directly with a table, and the
 * per-printer card test then uses the same advice strings to check how many lines a card shows and
 * in which order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/device_help_view.hpp"
#include "screens_tree.hpp"
#include "vask_ui/widget/progress_bar.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using model::SurfaceMessage;
using vask_ui::widget::progress_bar::ProgressBar;
namespace msg = model::msg;
namespace hp = hostops::printing;

// The advice texts are spelled out here instead of being read from the view, so a change of
// wording there fails these tests until it is repeated here.
const std::string kPaper = "Add paper to continue.";
const std::string kJam = "Clear the paper jam, then resume the printer.";
const std::string kCover = "Close the printer cover.";
const std::string kLow = "A supply is running low; printing can usually continue for now.";
const std::string kEmpty = "Replace the empty supply to continue.";
const std::string kConnection = "Check that the printer is awake and connected.";
const std::string kGeneral = "The printer reported a condition that may need attention.";

// Only the name and the responded flag are set. The other members keep their defaults, and the
// advice test relies on that: a queue built here is expected to show the state "Ready".
hp::PrintQueue queue_named(std::string name, bool responded = true) {
    hp::PrintQueue queue;
    queue.name = std::move(name);
    queue.responded = responded;
    return queue;
}

// All three lists are present, so no part of the screen sees a failed service; tests of failures
// build their snapshot by hand. Two scanners get the ids "scan:0" and "scan:1" but share the name
// "Scanner".
model::DeviceSnapshot snapshot_of(std::vector<hp::PrintQueue> queues, std::size_t scanners) {
    std::vector<hp::ScannerDevice> devices;
    for (std::size_t i = 0; i < scanners; ++i) devices.push_back({"scan:" + std::to_string(i), "Scanner"});
    return model::DeviceSnapshot{std::move(queues), std::vector<hp::PrintJob>{}, std::move(devices)};
}

// The match is on part of the keyword, and its order matters when two patterns fit:
// "media-empty-jam" gives the paper advice although it also contains "jam", and "jam-offline"
// gives the jam advice, not the connection one. A keyword without a match, the empty one included,
// falls through to the general text.
TEST(ConditionAdvice, FirstMatchingPatternAfterLowerCasing) {
    struct Case {
        std::string keyword;
        std::string advice;
    };
    const std::vector<Case> cases = {
        {"media-empty-warning", kPaper},
        {"out-of-paper", kPaper},
        {"PAPER-JAM", kJam},
        {"media-jam-error", kJam},
        {"cover-open-report", kCover},
        {"door-open", kCover},
        {"toner-low-warning", kLow},
        {"Marker-Supply-Low-Report", kLow},
        {"toner-empty-error", kEmpty},
        {"marker-supply-empty", kEmpty},
        {"offline-report", kConnection},
        {"printer-not-connected", kConnection},
        {"media-empty-jam", kPaper},  // the earlier row wins
        {"jam-offline", kJam},
        {"fuser-over-temp", kGeneral},
        {"", kGeneral},
        {"M\u00c9DIA-EMPTY", kGeneral},  // only ASCII letters are lowered, so the pattern is not there
    };
    // EXPECT keeps the loop going after a failure, so the keyword is streamed to show which row it
    // was.
    for (const Case& c : cases) EXPECT_EQ(condition_advice(c.keyword), c.advice) << c.keyword;
}

class DeviceHelpScreen : public ::testing::Test {
protected:
    // Google Test creates a new fixture object for each test, so a message left unread in one test
    // cannot turn up in another.
    Channel channel;
};

TEST_F(DeviceHelpScreen, SummaryCountsWithSingularExactlyAtOne) {
    hp::PrintQueue with_supplies = queue_named("A");
    with_supplies.supplies = std::vector<hp::SupplyLevel>{{"Black", std::nullopt, 50}};
    hp::PrintQueue empty_supplies = queue_named("B", false);
    // This list is present but has no entries. The third case expects only one printer to be
    // counted as reporting levels, so having a list is not enough.
    empty_supplies.supplies = std::vector<hp::SupplyLevel>{};
    struct Case {
        std::vector<hp::PrintQueue> queues;
        std::size_t scanners;
        std::vector<std::string> lines;
    };
    // The noun follows the total, not the number that responded: "0 of 1 printer" is singular,
    // while "1 of 2 printers" stays plural.
    const std::vector<Case> cases = {
        {{}, 0, {"0 of 0 printers responded", "0 printers report ink or toner levels", "0 scanners available"}},
        {{queue_named("A", false)},
         1,
         {"0 of 1 printer responded", "0 printers report ink or toner levels", "1 scanner available"}},
        {{with_supplies, empty_supplies},
         2,
         {"1 of 2 printers responded", "1 printer report ink or toner levels", "2 scanners available"}},
        {{with_supplies, with_supplies},
         0,
         {"2 of 2 printers responded", "2 printers report ink or toner levels", "0 scanners available"}},
    };
    for (const Case& c : cases) {
        // The snapshot is a temporary that is gone after this statement, so the texts read below
        // cannot depend on it.
        BoxedWidget screen = device_help_view(snapshot_of(c.queues, c.scanners), *channel.tx);
        const auto cards = cards_titled(*screen, "Connection check");
        // ASSERT and not EXPECT, because cards[0] below would be out of bounds if the card were
        // missing.
        ASSERT_EQ(cards.size(), 1u);
        std::vector<std::string> texts = texts_of(*cards[0]);
        texts.erase(texts.begin());  // the card's title
        // Comparing the whole list also catches an extra line or a changed order, which looking
        // for single texts would miss.
        EXPECT_EQ(texts, c.lines);
    }
}

TEST_F(DeviceHelpScreen, NoPrintersLeavesOnlyTheScannerCard) {
    BoxedWidget screen = device_help_view(snapshot_of({}, 0), *channel.tx);
    EXPECT_EQ(button_labelled(*screen, "Open printer controls"), nullptr);
    const auto scanner = cards_titled(*screen, "Scanner");
    ASSERT_EQ(scanner.size(), 1u);
    EXPECT_TRUE(has_text(*scanner[0], "No scanner was found. Check its cable or network connection, then refresh."));
    // The connection card has a button with the same id and label, as
    // ConnectionCheckActionRefreshes shows, so the search is kept to the scanner card.
    const std::vector<Button*> buttons = buttons_of(*scanner[0]);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->id(), "pagewell.diagnostics.refresh");
    EXPECT_EQ(buttons[0]->label(), "Check again");
    // The comparison is with the full list of drained messages, so a press that sent Refresh twice
    // would fail too.
    EXPECT_EQ(press_and_drain(*buttons[0], *channel.rx), std::vector<SurfaceMessage>{msg::Refresh{}});
}

// One scanner is enough to switch the card from the refresh button of the previous test to one
// that sends OpenScan.
TEST_F(DeviceHelpScreen, OneScannerOffersScanning) {
    BoxedWidget screen = device_help_view(snapshot_of({}, 1), *channel.tx);
    EXPECT_TRUE(has_text(*screen, "1 scanner available"));
    const auto scanner = cards_titled(*screen, "Scanner");
    ASSERT_EQ(scanner.size(), 1u);
    EXPECT_TRUE(has_text(*scanner[0], "Your scanner is available for a new document."));
    const std::vector<Button*> buttons = buttons_of(*scanner[0]);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->id(), "pagewell.diagnostics.scan");
    EXPECT_EQ(buttons[0]->label(), "Start scanning");
    EXPECT_EQ(press_and_drain(*buttons[0], *channel.rx), std::vector<SurfaceMessage>{msg::OpenScan{}});
}

TEST_F(DeviceHelpScreen, AtMostThreeAdviceLinesPerPrinterInKeywordOrder) {
    hp::PrintQueue queue = queue_named("Studio_printer");
    // Each of the four keywords has its own advice, but the card stops after three, so "toner-low"
    // in last place gets no line.
    queue.state_reasons = {"media-empty-warning", "cover-open", "offline-report", "toner-low"};
    hp::PrintQueue twice = queue_named("Front_desk", false);
    // Both keywords map to the jam advice, and the card is expected to show it twice: equal lines
    // are not merged.
    twice.state_reasons = {"PAPER-JAM", "media-jam"};
    BoxedWidget screen = device_help_view(snapshot_of({queue, twice}, 0), *channel.tx);

    const auto first = cards_titled(*screen, "Studio printer");
    ASSERT_EQ(first.size(), 1u);
    const std::vector<std::string> expected_first = {"Studio printer", "Ready",
                                                     "The printer answered the latest status check.",
                                                     kPaper, kCover, kConnection};
    EXPECT_EQ(texts_of(*first[0]), expected_first);

    const auto second = cards_titled(*screen, "Front desk");
    ASSERT_EQ(second.size(), 1u);
    // The state line and the answer line are independent: a queue that did not respond still reads
    // "Ready" here.
    const std::vector<std::string> expected_second = {
        "Front desk", "Ready", "Live details are unavailable. The printer may be asleep or disconnected.", kJam, kJam};
    EXPECT_EQ(texts_of(*second[0]), expected_second);

    Button* open = buttons_of(*second[0]).at(0);
    EXPECT_EQ(open->id(), "pagewell.diagnostics.device");
    EXPECT_EQ(open->label(), "Open printer controls");
    // The card title shows "Front desk", but the message must carry the queue's real name with its
    // underscore, since that is what identifies the printer.
    EXPECT_EQ(press_and_drain(*open, *channel.rx), std::vector<SurfaceMessage>{msg::ShowPrinter{"Front_desk"}});
}

TEST_F(DeviceHelpScreen, OnlyTheFirstSixSuppliesAndOnlyThoseWithALevel) {
    hp::PrintQueue queue = queue_named("Studio_printer");
    std::vector<hp::SupplyLevel> supplies;
    // Levels run 0, 10, up to 60, so each percentage in the expected texts points to exactly one
    // supply.
    for (int i = 0; i < 7; ++i) supplies.push_back({"Supply " + std::to_string(i), std::nullopt, 10 * i});
    queue.supplies = supplies;
    BoxedWidget screen = device_help_view(snapshot_of({queue}, 0), *channel.tx);
    EXPECT_EQ(find_all<ProgressBar>(*screen).size(), 6u);
    EXPECT_TRUE(has_text(*screen, "Supply 5: 50% remaining"));
    EXPECT_FALSE(has_text(*screen, "Supply 6: 60% remaining"));

    supplies[1].level.reset();  // skipped, and still one of the six looked at
    queue.supplies = supplies;
    BoxedWidget skipping = device_help_view(snapshot_of({queue}, 0), *channel.tx);
    const auto bars = find_all<ProgressBar>(*skipping);
    // Six supplies are looked at and one has no level, which leaves five bars. If the view dropped
    // such supplies before taking six, Supply 6 would move up and there would be six bars.
    ASSERT_EQ(bars.size(), 5u);
    EXPECT_FALSE(has_text(*skipping, "Supply 1: 0% remaining"));
    EXPECT_FALSE(has_text(*skipping, "Supply 6: 60% remaining"));
    // With Supply 1 gone, the second bar belongs to Supply 2, whose 20 percent becomes 0.2. Supply
    // 0 keeps its bar, because a level of zero is still a level.
    EXPECT_DOUBLE_EQ(bars[1]->fraction(), 0.2);
}

TEST_F(DeviceHelpScreen, ServiceProblemsOfPrintersAndScannersSitInTheConnectionCard) {
    // The printer list holds an error instead of a value. The summary then counts it as empty, "0
    // of 0", and the problem appears beside that count in the same card.
    const model::DeviceSnapshot printers_failed{std::unexpected("down"), std::vector<hp::PrintJob>{},
                                                std::vector<hp::ScannerDevice>{}};
    BoxedWidget screen = device_help_view(printers_failed, *channel.tx);
    const auto check = cards_titled(*screen, "Connection check");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_TRUE(has_text(*check[0], "0 of 0 printers responded"));
    EXPECT_TRUE(has_text(*check[0], "Printers couldn't be checked"));
    EXPECT_NE(button_labelled(*check[0], "Try again"), nullptr);

    // When printers and scanners both fail, one text names the two together. The jobs have failed
    // as well but are not mentioned.
    const model::DeviceSnapshot both_failed{std::unexpected("down"), std::unexpected("down"),
                                            std::unexpected("down")};
    BoxedWidget both = device_help_view(both_failed, *channel.tx);
    EXPECT_TRUE(has_text(*both,
                         "Pagewell couldn't get printers or scanners right now. Your saved devices and documents "
                         "have not been removed."));

    // A failure of the job list alone must not offer a retry here, because this screen reports
    // only on printers and scanners.
    const model::DeviceSnapshot jobs_failed{std::vector<hp::PrintQueue>{}, std::unexpected("down"),
                                            std::vector<hp::ScannerDevice>{}};
    BoxedWidget quiet = device_help_view(jobs_failed, *channel.tx);
    EXPECT_EQ(button_labelled(*quiet, "Try again"), nullptr);
}

TEST_F(DeviceHelpScreen, ConnectionCheckActionRefreshes) {
    // With one scanner present, the scanner card offers scanning, and the refresh action is looked
    // up in the connection card.
    BoxedWidget screen = device_help_view(snapshot_of({queue_named("A")}, 1), *channel.tx);
    const auto check = cards_titled(*screen, "Connection check");
    ASSERT_EQ(check.size(), 1u);
    Button* again = button_labelled(*check[0], "Check again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id(), "pagewell.diagnostics.refresh");
    EXPECT_EQ(press_and_drain(*again, *channel.rx), std::vector<SurfaceMessage>{msg::Refresh{}});
    EXPECT_TRUE(has_text(*screen, "Device help"));
    EXPECT_TRUE(has_text(*screen, "Useful checks without printer jargon"));
}

}  // namespace
}  // namespace pagewell::screens
