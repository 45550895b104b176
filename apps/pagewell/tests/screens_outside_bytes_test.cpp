// A print server hands over queue names and job titles as bytes, and nothing makes them UTF-8.
// Every screen that shows them must still hand the toolkit only valid UTF-8: the text layout and
// the layout report both read the labels as UTF-8.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pagewell/testing/case_name.hpp"
#include "screen_records.hpp"
#include "screens/add_printer_view.hpp"
#include "screens/dashboard_view.hpp"
#include "screens/device_help_view.hpp"
#include "screens/history_view.hpp"
#include "screens/printer_controls_view.hpp"
#include "screens/queue_view.hpp"
#include "screens/scan_view.hpp"
#include "screens/unicode_text.hpp"
#include "screens_tree.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using vask_ui::widget::BoxedWidget;

// A hex escape takes in every hex digit that follows it. The underscore ends this one, and the
// spaces after the escapes below do the same; a letter such as "d" directly after one would become
// part of it.
const std::string kQueue = "Bad\xFF\xFE_printer";  // two bytes that start no UTF-8 sequence
// Each bad byte gets its own replacement character, two here, and the underscore becomes a space
// as in other shown queue names.
const std::string kShownQueue = "Bad\uFFFD\uFFFD printer";

// One waiting and one printed job give both the queue screen and the history screen something to
// show. The job ids contain the bad bytes too, because they are built from the queue name.
model::DeviceSnapshot hostile_snapshot() {
    hp::PrintJob active = make_job(kQueue + "-7", hp::JobState::Waiting);
    active.queue = kQueue;
    active.title = "Report \xC0\xAF draft";  // an overlong "/"
    hp::PrintJob finished = make_job(kQueue + "-6", hp::JobState::Printed);
    finished.queue = kQueue;
    finished.title = "Old \xE2\x82";  // cut short at the end
    finished.submitted = "today";
    hp::PrintQueue queue = make_queue(kQueue);
    queue.supplies = std::vector<hp::SupplyLevel>{{"Black \xFF toner", std::nullopt, 40}};
    // These three bytes are expected as three replacement characters, not one for the whole
    // sequence.
    return model::DeviceSnapshot{std::vector<hp::PrintQueue>{queue}, std::vector<hp::PrintJob>{active, finished},
                                 std::vector<hp::ScannerDevice>{{"test:0", "Desk \xED\xA0\x80 scanner"}}};  // a surrogate
}

// The scan screen's capture settings, each cell at its start value.
struct ScanCells {
    vask_ui::widget::LocalState<std::uint64_t> resolution{1}, color{0}, source{0}, language{0};
    vask_ui::widget::LocalState<vask_ui::widget::image_crop::CropSelection> crop{{0, 0, 1, 1}};
};

// Every label a widget gives (what the layout report writes) and every text it shows.
void collect_words(const Widget& widget, std::vector<std::string>& words) {
    // The label is taken from every widget, not just texts, because a button or tile can carry
    // outside bytes in its label alone. An empty label does no harm, as it is valid UTF-8.
    words.push_back(widget.accessibility().label);
    if (const auto* text = dynamic_cast<const vask_ui::widget::text::Text*>(&widget)) words.push_back(text->content());
    // The walk covers the whole tree, so a bad string is found however deeply its widget is
    // nested.
    for (const Widget* child : widget.children()) collect_words(*child, words);
}

struct ScreenCase {
    const char* name;
    // The views take different arguments, so each row wraps its own call in a function of one
    // common type. A view that needs more than the snapshot and the sender gets the rest inside
    // that wrapper.
    std::function<BoxedWidget(const model::DeviceSnapshot&, const MessageSender&)> build;
    std::string shown;  // a text the screen shows made from the bad bytes
};

// Google Test finds this function through the argument's namespace and uses it to print the
// parameter. Without it, the struct would be printed as raw bytes.
void PrintTo(const ScreenCase& row, std::ostream* out) { *out << row.name; }

class OutsideBytes : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(OutsideBytes, ReachTheScreenAsValidUtf8WithReplacementCharacters) {
    Channel channel;
    // The snapshot lives only until the end of this statement, while the words are collected
    // afterwards from the finished screen.
    const BoxedWidget screen = GetParam().build(hostile_snapshot(), *channel.tx);
    std::vector<std::string> words;
    collect_words(*screen, words);
    bool found = false;
    for (const std::string& word : words) {
        // PrintToString escapes bytes that cannot be printed, so a failure message shows which
        // ones were wrong.
        EXPECT_TRUE(valid_utf8(word)) << ::testing::PrintToString(word);
        // Validity alone would also hold for a screen that left the outside text out. Finding the
        // expected text proves that the bad bytes reached this screen and were replaced, not
        // dropped.
        found = found || word.find(GetParam().shown) != std::string::npos;
    }
    EXPECT_TRUE(found) << "the screen shows " << GetParam().shown;
}

// A row checks for one text only, so a view that shows outside bytes in two places, such as the
// dashboard with its job title and scanner name, appears in two rows.
INSTANTIATE_TEST_SUITE_P(
    Screens, OutsideBytes,
    ::testing::Values(
        ScreenCase{"Dashboard",
                   [](const model::DeviceSnapshot& s, const MessageSender& tx) { return dashboard_view(s, tx, {}); },
                   "Report \uFFFD\uFFFD draft"},
        ScreenCase{"DashboardScanner",
                   [](const model::DeviceSnapshot& s, const MessageSender& tx) { return dashboard_view(s, tx, {}); },
                   "Desk \uFFFD\uFFFD\uFFFD scanner is ready"},
        ScreenCase{"Scan",
                   [](const model::DeviceSnapshot& s, const MessageSender& tx) {
                       // The cells are static so that they outlive this function: the screen it
                       // returns is still walked after the call has ended.
                       static ScanCells cells;
                       // "test:0" is the id of the scanner in hostile_snapshot, which is why the
                       // expected text can name that scanner as the selected one.
                       return scan_view(s, std::string("test:0"), cells.resolution, cells.color, cells.source,
                                        cells.language, cells.crop, std::nullopt, 0, 0, false, std::nullopt, tx);
                   },
                   "Selected: Desk \uFFFD\uFFFD\uFFFD scanner"},
        ScreenCase{"AddPrinter",
                   [](const model::DeviceSnapshot&, const MessageSender& tx) {
                       // This screen shows discovered printers and not the snapshot, so the row
                       // brings its own bad bytes, one in the name and one in the location. The
                       // expected text looks for the location; the name is covered by the validity
                       // check.
                       return add_printer_view(DiscoveryResult(std::vector<model::DiscoveredPrinter>{
                                                   {"ipps://studio.local:631/ipp/print", "Studio \xFF printer",
                                                    std::string("Upstairs \xFE room")}}),
                                               tx);
                   },
                   "Upstairs \uFFFD room"},
        ScreenCase{"Queue",
                   [](const model::DeviceSnapshot& s, const MessageSender& tx) {
                       return queue_view(s, tx, std::nullopt, std::nullopt);
                   },
                   "Sent to " + kShownQueue},
        ScreenCase{"History",
                   [](const model::DeviceSnapshot& s, const MessageSender& tx) { return history_view(s, tx); },
                   "sent to " + kShownQueue},
        ScreenCase{"DeviceHelp",
                   [](const model::DeviceSnapshot& s, const MessageSender& tx) { return device_help_view(s, tx); },
                   kShownQueue},
        ScreenCase{"PrinterControls",
                   [](const model::DeviceSnapshot& s, const MessageSender& tx) {
                       // Taking the front needs a printer list that was read and is not empty;
                       // hostile_snapshot gives exactly one queue.
                       return printer_controls_view(s.queues->front(), tx);
                   },
                   kShownQueue},
        ScreenCase{"PrinterSupplies",
                   [](const model::DeviceSnapshot& s, const MessageSender& tx) {
                       // Same view as the row above, but the expected text comes from the supply's
                       // name and its level of 40.
                       return printer_controls_view(s.queues->front(), tx);
                   },
                   "Black \uFFFD toner: 40% remaining"}),
    pagewell::testing::CaseName{});

}  // namespace
}  // namespace pagewell::screens
