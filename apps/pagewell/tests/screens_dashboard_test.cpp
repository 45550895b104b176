/*
 * Builds the dashboard from device snapshots and checks which sections appear, in what order, with
 * what text, and which message each control posts. A snapshot has three parts, printers, jobs and
 * scanners, and each holds either a list or an error; tests start from a snapshot in which all
 * three succeeded and replace or fail single parts. The fixture passes it to the view together
 * with its channel's sending end, and the helpers read the resulting tree through its section
 * cards and texts. Printer tiles are also built on their own, to test supplies and names without
 * the rest of the screen.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "screens/dashboard_cards.hpp"
#include "screens/dashboard_view.hpp"
#include "screens_tree.hpp"
#include "surface/card/dashboard_card.hpp"
#include "vask_ui/widget/banner.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/progress_bar.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using surface::DashboardCard;
using model::SurfaceMessage;
using vask_ui::widget::banner::Banner;
using vask_ui::widget::page_preview::PagePreview;
using vask_ui::widget::progress_bar::ProgressBar;
namespace msg = model::msg;
namespace hp = hostops::printing;
using enum hp::JobState;

// The title is made from the id, so job "b" appears as "Report b" and a test can tell which of
// several jobs a card has picked.
hp::PrintJob make_job(std::string id, hp::JobState state) {
    hp::PrintJob job;
    job.id = std::move(id);
    job.queue = "Studio_printer";
    job.title = "Report " + job.id;
    job.state = state;
    return job;
}

// Sets the name only. The other fields keep their defaults, and the tile tests below expect such a
// printer to read "Ready".
hp::PrintQueue make_queue(std::string name) {
    hp::PrintQueue queue;
    queue.name = std::move(name);
    return queue;
}

// Three lists without an error: one printer, one scanner and the given jobs. Tests assign
// std::unexpected to a part to make it fail.
model::DeviceSnapshot all_lists(std::vector<hp::PrintJob> jobs = {}) {
    return model::DeviceSnapshot{std::vector<hp::PrintQueue>{make_queue("Studio_printer")}, std::move(jobs),
                                 std::vector<hp::ScannerDevice>{{"escl:1", "Desk scanner"}}};
}

// The title of every section card in screen order.
std::vector<std::string> card_titles(const Widget& screen) {
    std::vector<std::string> titles;
    // A card's title is the first text inside it, so this needs every section card to hold at
    // least one text.
    for (const DashboardCard* card : find_all<DashboardCard>(screen)) titles.push_back(texts_of(*card).front());
    return titles;
}

// Looks only at the titles of section cards and compares them whole; the same words in a card's
// body do not count.
bool has_card(const Widget& screen, const std::string& title) {
    for (const std::string& t : card_titles(screen)) {
        if (t == title) return true;
    }
    return false;
}

// The status line sits right under the program's name.
std::string status_of(const Widget& screen) {
    const std::vector<std::string> texts = texts_of(screen);
    // The bound i + 1 keeps the text after the name within the list and also copes with an empty
    // one. If the name is missing or comes last, the result is an empty string and the comparison
    // in the test fails.
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
        if (texts[i] == "Pagewell") return texts[i + 1];
    }
    return {};
}

class DashboardScreen : public ::testing::Test {
protected:
    Channel channel;
    // The sender comes from the fixture, so a test can press a button on any screen built here and
    // drain the same channel.
    BoxedWidget build(const model::DeviceSnapshot& snapshot, std::optional<model::Notice> notice = std::nullopt) {
        return dashboard_view(snapshot, *channel.tx, notice);
    }
};

// Printed, failed and canceled jobs do not count as active; any other state does, even the value
// 0, which is headed "Printing now". The card shows the first active job in list order, not the
// most urgent: with a waiting job before one that needs attention, the waiting one is shown.
TEST_F(DashboardScreen, StatusLineAndCurrentDocumentFollowTheJobs) {
    struct Case {
        std::string name;
        model::DeviceSnapshot snapshot;
        std::string status;
        std::optional<std::string> heading;  // the current document's card
        std::string shown_title;             // the job the card shows
    };
    // The jobs are fine in both of these snapshots, yet the status line must speak of refreshing
    // rather than count documents: a failure in another part takes precedence there but leaves the
    // current document's card in place.
    model::DeviceSnapshot queues_failed = all_lists({make_job("a", InProgress)});
    queues_failed.queues = std::unexpected(std::string("server down"));
    model::DeviceSnapshot scanners_failed = all_lists({make_job("a", Waiting), make_job("b", NeedsAttention)});
    scanners_failed.scanners = std::unexpected(std::string("no backend"));
    const std::vector<Case> cases = {
        {"finished only", all_lists({make_job("a", Canceled), make_job("b", Failed), make_job("c", Printed)}),
         "Everything is ready", std::nullopt, ""},
        {"no jobs", all_lists(), "Everything is ready", std::nullopt, ""},
        {"one in state 0", all_lists({make_job("a", Printed), make_job("b", hp::JobState{0})}),
         "One document is active", "Printing now", "Report b"},
        {"waiting", all_lists({make_job("a", Waiting)}), "One document is active", "Waiting to print", "Report a"},
        {"in progress", all_lists({make_job("a", InProgress)}), "One document is active", "Printing now", "Report a"},
        {"attention first of three",
         all_lists({make_job("a", Printed), make_job("b", NeedsAttention), make_job("c", Waiting),
                    make_job("d", InProgress)}),
         "3 documents are active", "Needs attention", "Report b"},
        {"queues failed", queues_failed, "Some information needs refreshing", "Printing now", "Report a"},
        {"scanners failed", scanners_failed, "Some information needs refreshing", "Waiting to print", "Report a"},
    };
    for (const Case& c : cases) {
        BoxedWidget screen = build(c.snapshot);
        EXPECT_EQ(status_of(*screen), c.status) << c.name;
        const std::vector<std::string> titles = card_titles(*screen);
        const std::vector<std::string> headings = {"Printing now", "Waiting to print", "Needs attention"};
        std::size_t current_cards = 0;
        // Adds up the cards under all three headings, so a second current document under a
        // different heading would be caught as well.
        for (const std::string& title : titles) current_cards += std::ranges::count(headings, title);
        if (!c.heading) {
            EXPECT_EQ(current_cards, 0u) << c.name;
            // This button belongs to the current document's card and must go with it.
            EXPECT_EQ(button_labelled(*screen, "Open queue"), nullptr) << c.name;
            continue;
        }
        ASSERT_EQ(current_cards, 1u) << c.name;
        // The current document comes before every other section card, the printer tiles included.
        EXPECT_EQ(titles.front(), *c.heading) << c.name;
        EXPECT_TRUE(has_text(*find_all<DashboardCard>(*screen).front(), c.shown_title)) << c.name;
        EXPECT_TRUE(has_text(*screen, "Sent to Studio printer")) << c.name;
    }
}

// A failed part must not look like an empty one: its section disappears and the problem card
// speaks for it. Failed jobs take away two cards, the current document and the recent ones, while
// the help card depends on no part and stays.
TEST_F(DashboardScreen, FailedPartsLeaveOutTheirSections) {
    struct Case {
        std::string name;
        bool queues_ok, jobs_ok, scanners_ok;
        bool printers_section, recent_card, scan_card;
        std::optional<std::string> banner;
    };
    const std::vector<Case> cases = {
        {"all lists", true, true, true, true, true, true, std::nullopt},
        {"queues failed", false, true, true, false, true, true, "Printers couldn't be checked"},
        {"jobs failed", true, false, true, true, false, true, "Print jobs couldn't be checked"},
        {"scanners failed", true, true, false, true, true, false, "Scanners couldn't be checked"},
        {"all failed", false, false, false, false, false, false, "Some device information couldn't be checked"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, with one active and one printed job, so that both job cards
        // have something to show unless the jobs fail.
        model::DeviceSnapshot snapshot = all_lists({make_job("a", InProgress), make_job("b", Printed)});
        if (!c.queues_ok) snapshot.queues = std::unexpected(std::string("x"));
        if (!c.jobs_ok) snapshot.jobs = std::unexpected(std::string("x"));
        if (!c.scanners_ok) snapshot.scanners = std::unexpected(std::string("x"));
        BoxedWidget screen = build(snapshot);
        EXPECT_EQ(has_text(*screen, "Your printers"), c.printers_section) << c.name;
        EXPECT_EQ(button_labelled(*screen, "Refresh") != nullptr, c.printers_section) << c.name;
        EXPECT_EQ(has_card(*screen, "Studio printer"), c.printers_section) << c.name;
        // That card is for a list that arrived empty. After a failure nobody knows whether there
        // are printers, so it must not appear.
        EXPECT_FALSE(has_text(*screen, "No printers added")) << c.name;
        EXPECT_EQ(has_card(*screen, "Recent documents"), c.recent_card) << c.name;
        EXPECT_EQ(has_card(*screen, "Printing now"), c.jobs_ok) << c.name;
        EXPECT_EQ(has_card(*screen, "Scan a document"), c.scan_card) << c.name;
        EXPECT_TRUE(has_card(*screen, "Device help")) << c.name;
        EXPECT_EQ(cards_titled(*screen, c.banner.value_or("")).size(), c.banner ? 1u : 0u) << c.name;
        EXPECT_EQ(button_labelled(*screen, "Try again") != nullptr, c.banner.has_value()) << c.name;
    }
}

// The counterpart of failed parts: the lists arrived but hold nothing to show. Printers and recent
// documents then explain themselves, while the scan card is simply left out.
TEST_F(DashboardScreen, EmptyListsShowTheirOwnCards) {
    model::DeviceSnapshot snapshot{std::vector<hp::PrintQueue>{}, std::vector<hp::PrintJob>{make_job("a", Canceled)},
                                   std::vector<hp::ScannerDevice>{}};
    BoxedWidget screen = build(snapshot);
    EXPECT_EQ(cards_titled(*screen, "No printers added").size(), 1u);
    EXPECT_TRUE(has_text(*screen, "You can still scan documents below. Add a printer whenever you need one."));
    EXPECT_NE(button_labelled(*screen, "Find a printer"), nullptr);
    EXPECT_FALSE(has_card(*screen, "Scan a document"));
    // The one job here was canceled, which does not count as completed, so the card keeps the text
    // for an empty history.
    EXPECT_TRUE(has_text(*screen, "Completed documents will appear here."));
    EXPECT_FALSE(has_text(*screen, "Review what printed and quickly print a retained job again."));

    // Header, gap, printers heading, gap, "No printers added", gap, help cards: the scan card
    // brings its own gap and leaves nothing behind when it is left out.
    EXPECT_EQ(screen_column(*screen).children().size(), 7u);
    model::DeviceSnapshot with_scanner = snapshot;
    with_scanner.scanners->push_back({"escl:1", "Desk scanner"});
    // One scanner adds two children, the scan card and its gap, which takes the count from 7 to 9.
    EXPECT_EQ(screen_column(*build(with_scanner)).children().size(), 9u);

    model::DeviceSnapshot printed = snapshot;
    // A single printed job beside the canceled one is enough to switch the card to its other text.
    printed.jobs->push_back(make_job("b", Printed));
    EXPECT_TRUE(has_text(*build(printed), "Review what printed and quickly print a retained job again."));
}

// The page shown is the one after those done, held to the total: 8 of 12 gives page 9, 12 of 12
// stays at 12. Without a total, or with a total of 0, it is page 1 of 1 with an empty bar,
// whatever the pages done. The fraction goes through a whole percentage: 8 of 12 is 66.7%, cut to
// 66.
TEST_F(DashboardScreen, CurrentDocumentShowsItsPageAndProgress) {
    struct Case {
        std::optional<std::uint32_t> done;
        std::optional<std::uint32_t> total;
        std::uint32_t page;
        std::uint32_t count;
        double fraction;
    };
    // The largest count guards the arithmetic: done + 1 would wrap to 0 in 32 bits, and done times
    // 100 would overflow as well. The page must stay at the maximum and the bar full.
    const std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 1, 1, 0.0},
        {std::nullopt, 0, 1, 1, 0.0},
        {0, 0, 1, 1, 0.0},
        {8, 12, 9, 12, static_cast<double>(66.0f / 100.0f)},
        {12, 12, 12, 12, 1.0},
        {3, std::nullopt, 1, 1, 0.0},
        {max, max, max, max, 1.0},
        {std::nullopt, 5, 1, 5, 0.0},
    };
    for (const Case& c : cases) {
        hp::PrintJob job = make_job("a", InProgress);
        job.pages_done = c.done;
        job.pages_total = c.total;
        BoxedWidget screen = build(all_lists({job}));
        const auto tiles = find_all<PagePreview>(*screen);
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(tiles[0]->label(), "Current document");
        // In the failure message 99 stands for an absent count, since no case uses that number.
        EXPECT_EQ(tiles[0]->current_page(), c.page) << c.done.value_or(99) << "/" << c.total.value_or(99);
        EXPECT_EQ(tiles[0]->page_count(), c.count) << c.done.value_or(99) << "/" << c.total.value_or(99);
        const ProgressBar* bar = nullptr;
        for (const ProgressBar* b : find_all<ProgressBar>(*screen)) {
            // Picked by its label, because a printer tile on the same screen can hold a supply bar
            // too.
            if (b->label() == "Current document progress") bar = b;
        }
        ASSERT_NE(bar, nullptr);
        // The expected 0.66 is worked out in float and then widened, as the double literal 0.66
        // would differ by more than this comparison allows.
        EXPECT_DOUBLE_EQ(bar->fraction(), c.fraction);
    }
}

// Supplies without a level are skipped, but a level of 0 is a real reading and wins: 0 and 50 give
// "0% remaining" with an empty bar. When no supply reports a level, whether the list is absent,
// empty or has only unknown levels, the tile shows a sentence and no bar.
TEST_F(DashboardScreen, PrinterTileShowsTheLowestReportedSupply) {
    struct Case {
        std::string name;
        std::optional<std::vector<hp::SupplyLevel>> supplies;
        std::optional<std::string> line;  // absent: "Supply levels unavailable"
        double fraction;
    };
    const std::vector<Case> cases = {
        {"two levels", std::vector<hp::SupplyLevel>{{"Black", "#000000", 72}, {"Cyan", std::nullopt, 64}},
         "Lowest supply: 64% remaining", static_cast<double>(0.64f)},
        {"unlevelled ignored",
         std::vector<hp::SupplyLevel>{{"Black", std::nullopt, std::nullopt}, {"Cyan", std::nullopt, 80}},
         "Lowest supply: 80% remaining", static_cast<double>(0.8f)},
        {"empty supply", std::vector<hp::SupplyLevel>{{"Black", std::nullopt, 0}, {"Cyan", std::nullopt, 50}},
         "Lowest supply: 0% remaining", 0.0},
        {"no list", std::nullopt, std::nullopt, 0},
        {"empty list", std::vector<hp::SupplyLevel>{}, std::nullopt, 0},
        {"no levels", std::vector<hp::SupplyLevel>{{"Black", std::nullopt, std::nullopt}}, std::nullopt, 0},
    };
    Channel channel;
    for (const Case& c : cases) {
        hp::PrintQueue queue = make_queue("Studio_printer");
        queue.supplies = c.supplies;
        // The tile is built without the dashboard around it, so the single bar counted below can
        // only be its own.
        BoxedWidget tile = printer_tile(queue, *channel.tx);
        ASSERT_NE(dynamic_cast<DashboardCard*>(tile.get()), nullptr);
        if (c.line) {
            EXPECT_TRUE(has_text(*tile, *c.line)) << c.name;
            const auto bars = find_all<ProgressBar>(*tile);
            ASSERT_EQ(bars.size(), 1u) << c.name;
            EXPECT_DOUBLE_EQ(bars[0]->fraction(), c.fraction) << c.name;
            EXPECT_FALSE(has_text(*tile, "Supply levels unavailable")) << c.name;
        } else {
            EXPECT_TRUE(has_text(*tile, "Supply levels unavailable")) << c.name;
            EXPECT_TRUE(find_all<ProgressBar>(*tile).empty()) << c.name;
        }
    }
}

// The text on the tile is the display name, but the button's id and its message carry the raw
// queue name. "Studio printer" would not match the queue "Studio_printer" when the message is
// handled.
TEST_F(DashboardScreen, PrinterTileNamesThePrinterAndOpensItByItsRawName) {
    Channel channel;
    struct Case {
        bool is_default;
        std::string role;
    };
    for (const Case& c : std::vector<Case>{{true, "Preferred printer"}, {false, "Available to your apps"}}) {
        hp::PrintQueue queue = make_queue("Studio_printer");
        queue.is_default = c.is_default;
        BoxedWidget tile = printer_tile(queue, *channel.tx);
        const std::vector<std::string> texts = texts_of(*tile);
        EXPECT_EQ(texts.front(), "Studio printer");
        EXPECT_TRUE(has_text(*tile, "Ready"));
        EXPECT_TRUE(has_text(*tile, c.role));
        Button* open = button_labelled(*tile, "Open");
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->id(), "pagewell.device.open.Studio_printer");
        EXPECT_EQ(press_and_drain(*open, *channel.rx),
                  std::vector<SurfaceMessage>{msg::ShowPrinter{"Studio_printer"}});
    }
}

// The names are deliberately out of alphabetical order, so a tile list that was sorted would fail.
TEST_F(DashboardScreen, TilesFollowTheQueueOrder) {
    model::DeviceSnapshot snapshot = all_lists();
    snapshot.queues = std::vector<hp::PrintQueue>{make_queue("Zeta"), make_queue("Alpha_one"), make_queue("Mid")};
    const std::vector<std::string> titles = card_titles(*build(snapshot));
    // Without jobs there is no current document's card in front, so the three tiles are the first
    // three titles.
    const std::vector<std::string> tiles(titles.begin(), titles.begin() + 3);
    EXPECT_EQ(tiles, (std::vector<std::string>{"Zeta", "Alpha one", "Mid"}));
}

// Each button is found by its label, then its id and the message it posts are checked. No single
// snapshot can show every control, hence the three used here.
TEST_F(DashboardScreen, EveryControlPostsItsMessage) {
    model::DeviceSnapshot snapshot =
        all_lists({make_job("Studio_printer-7", Printed), make_job("Studio_printer-9", Waiting)});
    // An empty printer list brings up "Find a printer", and the waiting job brings the queue and
    // cancel buttons. The "Open" button needs a printer and so has a snapshot of its own further
    // down.
    snapshot.queues = std::vector<hp::PrintQueue>{};
    snapshot.scanners = std::vector<hp::ScannerDevice>{{"escl:1", "Desk scanner"}, {"escl:2", "Other"}};
    // A copy, so it has to be taken after the printers and scanners above are set; only its
    // printers fail, which brings up the problem card's retry button.
    model::DeviceSnapshot failed = snapshot;
    failed.queues = std::unexpected(std::string("x"));
    struct Case {
        std::string key;
        std::string label;
        SurfaceMessage message;
        const model::DeviceSnapshot* on;
    };
    model::DeviceSnapshot with_printer = all_lists();
    const std::vector<Case> cases = {
        {"pagewell.add", "Add printer", msg::FindPrinters{}, &snapshot},
        {"pagewell.print", "Print a document", msg::ChooseDocument{}, &snapshot},
        {"pagewell.service.retry", "Try again", msg::Refresh{}, &failed},
        {"pagewell.queue", "Open queue", msg::ShowQueue{}, &snapshot},
        {"pagewell.job.cancel", "Cancel", msg::RequestCancelJob{"Studio_printer-9"}, &snapshot},
        {"pagewell.refresh", "Refresh", msg::Refresh{}, &snapshot},
        {"pagewell.device.open.Studio_printer", "Open", msg::ShowPrinter{"Studio_printer"}, &with_printer},
        {"pagewell.discover.empty", "Find a printer", msg::FindPrinters{}, &snapshot},
        {"pagewell.scan.open", "Start scanning", msg::OpenScan{}, &snapshot},
        {"pagewell.history.open", "See all", msg::ShowHistory{}, &snapshot},
        {"pagewell.diagnostics.open", "Check devices", msg::ShowDiagnostics{}, &snapshot},
    };
    for (const Case& c : cases) {
        BoxedWidget screen = build(*c.on);
        Button* button = button_labelled(*screen, c.label);
        ASSERT_NE(button, nullptr) << c.label;
        EXPECT_EQ(button->id(), c.key);
        // The cancel button must name job 9, the waiting one, and not job 7, which comes first in
        // the list but is already printed. It posts a request to cancel, not the cancellation
        // itself.
        EXPECT_EQ(press_and_drain(*button, *channel.rx), std::vector<SurfaceMessage>{c.message}) << c.label;
    }
    BoxedWidget screen = build(snapshot);
    // With two scanners the card speaks of the first, and by its name rather than its id.
    EXPECT_TRUE(has_text(*screen, "Desk scanner is ready"));
    EXPECT_FALSE(has_text(*screen, "escl:1 is ready"));
}

// A notice and a failed part can be on the screen together. The notice is a Banner and the problem
// a card, so exactly one Banner is found and it must be the notice.
TEST_F(DashboardScreen, NoticeStandsAboveTheServiceProblem) {
    model::DeviceSnapshot snapshot = all_lists();
    snapshot.jobs = std::unexpected(std::string("x"));
    BoxedWidget screen = build(snapshot, model::Notice{"Printer added", "Studio printer is ready.", true});
    const auto banners = find_all<Banner>(*screen);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]->title(), "Printer added");
    // Header, gap, notice, gap, problem card, gap, ...
    const std::vector<const Widget*> pieces = screen_column(*screen).children();
    // Stops the test before the indexes 2 and 4 below could run past the end of a shorter column.
    ASSERT_GE(pieces.size(), 5u);
    EXPECT_NE(dynamic_cast<const Banner*>(pieces[2]), nullptr);
    EXPECT_EQ(texts_of(*pieces[4]).front(), "Print jobs couldn't be checked");
    // The same snapshot without a notice still has its problem card but no Banner, so the notice
    // does not come from the snapshot.
    EXPECT_TRUE(find_all<Banner>(*build(snapshot)).empty());
}

}  // namespace
}  // namespace pagewell::screens
