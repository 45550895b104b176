/*
 * Checks the tree that Pagewell::resources() builds from a device snapshot: one dashboard at the
 * top, then printers, jobs and scanners as its children, each with an id, kind, title and actions.
 * Expected actions are plain tables, and actions_of flattens the real ones into the same shape by
 * decoding their JSON payloads. A payload is an operation word, followed by a NUL byte and a name
 * when it aims at one item. The last tests cover hex ids, names JSON cannot hold, and reading each
 * offered action back through operation_message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dispatch_fixture.hpp"
#include "surface/operations.hpp"
#include "surface/resources.hpp"

namespace pagewell::surface {
namespace {

using namespace std::string_literals;
using vask_actions::resource::ActionSpec;
using vask_actions::resource::Resource;
namespace hp = hostops::printing;

// An action as the platform sees it: name, title, kind and the payload's text.
struct SeenAction {
    std::string name;
    std::string title;
    int kind;
    std::string payload;
    bool operator==(const SeenAction&) const = default;
};

// Lets a failed comparison print readable values. The NUL between operation and name is shown as a
// bar, so "cancel", NUL, "Studio_printer-9" prints as cancel|Studio_printer-9.
std::ostream& operator<<(std::ostream& out, const SeenAction& a) {
    std::string shown = a.payload;
    std::replace(shown.begin(), shown.end(), '\0', '|');
    return out << a.name << " / " << a.title << " / " << a.kind << " / " << shown;
}

// The payload's text as an operation reader would get it.
std::string payload_of(const ActionSpec& action) {
    const auto& encoded = std::get<vask_actions::action::EncodedAction>(action.input);
    return nlohmann::json::parse(encoded.payload_text()).get<std::string>();
}

// Keeps the order of the actions, so comparing the result with a table also checks the order in
// which they are offered.
std::vector<SeenAction> actions_of(const Resource& resource) {
    std::vector<SeenAction> seen;
    for (const ActionSpec& action : resource.actions) {
        seen.push_back({action.name, action.title, static_cast<int>(action.execution_kind), payload_of(action)});
    }
    return seen;
}

std::vector<std::string> ids_of(const std::vector<Resource>& resources) {
    std::vector<std::string> ids;
    for (const Resource& r : resources) ids.push_back(r.id);
    return ids;
}

// The eight actions the dashboard has to offer whatever the snapshot holds. Their payloads are
// bare words without a NUL, since none of them aims at a particular item.
const std::vector<SeenAction> kDashboardActions = {
    {"refresh", "Refresh printers and documents", 1, "refresh"},
    {"open-dashboard", "Open dashboard", 2, "dashboard"},
    {"open-queue", "Open print queue", 2, "queue"},
    {"open-history", "Open print history", 2, "history"},
    {"run-diagnostics", "Run printer diagnostics", 2, "diagnostics"},
    {"find-printers", "Find network printers", 1, "discover"},
    {"print-document", "Print a document", 2, "print"},
    {"scan-document", "Scan a document", 2, "scan"},
};

class ResourcesTest : public ::testing::Test {
protected:
    // A scene surface starts no refresh of its own, so the snapshot holds just what a test assigns
    // to it.
    Pagewell surface = Pagewell::for_scene(model::PreviewScene::Empty);

    // Two printers, one job and one scanner: having two printers lets the tests see that their
    // order is kept.
    DeviceSnapshot full() {
        return testing::snapshot_of({testing::queue_named("Studio_printer", true), testing::queue_named("Office")},
                                    {testing::job_with("Studio_printer-4", "Studio_printer", hp::JobState::InProgress)},
                                    {{"escl:desk", "Desk scanner"}});
    }
};

TEST_F(ResourcesTest, WithoutUsableSnapshotTheDashboardStandsAlone) {
    // Three different ways of having nothing to list: no snapshot yet, a snapshot in which each
    // list failed, and one whose lists are empty. All must give the same lone dashboard.
    std::vector<std::optional<DeviceSnapshot>> snapshots;
    snapshots.push_back(std::nullopt);
    snapshots.push_back(DeviceSnapshot{std::unexpected("a"s), std::unexpected("b"s), std::unexpected("c"s)});
    snapshots.push_back(testing::snapshot_of({}));
    for (const auto& snapshot : snapshots) {
        surface.snapshot = snapshot;
        const std::vector<Resource> tree = surface.resources();
        // Has to stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_EQ(tree.size(), 1u);
        const Resource& dashboard = tree.front();
        EXPECT_EQ(dashboard.id, "pagewell.dashboard");
        EXPECT_EQ(dashboard.kind, "pagewell");
        EXPECT_EQ(dashboard.title, "Pagewell");
        EXPECT_EQ(actions_of(dashboard), kDashboardActions);
        EXPECT_TRUE(dashboard.children.empty());
    }
}

// Children are listed as printers, then jobs, then scanners. A failed list drops just its own
// entries: with the queues failed, the job still appears although its printer does not.
TEST_F(ResourcesTest, ItemsComeInOrderAndAFailedPartGivesNone) {
    struct Case {
        std::string name;
        bool queues_ok, jobs_ok, scanners_ok;
        std::vector<std::string> ids;
    };
    const std::string studio = "pagewell.printer." + hex_encode("Studio_printer");
    // Written out by hand rather than through hex_encode, so that an error in the encoder cannot
    // hide on both sides of the comparison. The bytes 4f 66 66 69 63 65 spell Office.
    const std::string office = "pagewell.printer.4f6666696365";
    const std::string job = "pagewell.job." + hex_encode("Studio_printer-4");
    const std::string scanner = "pagewell.scanner." + hex_encode("escl:desk");
    const std::vector<Case> cases = {
        {"all lists", true, true, true, {studio, office, job, scanner}},
        {"queues failed", false, true, true, {job, scanner}},
        {"jobs failed", true, false, true, {studio, office, scanner}},
        {"scanners failed", true, true, false, {studio, office, job}},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so a list failed in one case is whole again in the next.
        DeviceSnapshot snapshot = full();
        if (!c.queues_ok) snapshot.queues = std::unexpected("x"s);
        if (!c.jobs_ok) snapshot.jobs = std::unexpected("x"s);
        if (!c.scanners_ok) snapshot.scanners = std::unexpected("x"s);
        surface.snapshot = snapshot;
        const std::vector<Resource> tree = surface.resources();
        ASSERT_EQ(tree.size(), 1u) << c.name;
        EXPECT_EQ(ids_of(tree.front().children), c.ids) << c.name;
        EXPECT_EQ(actions_of(tree.front()), kDashboardActions) << c.name;
    }
}

// Two independent rules meet here. A printer that is already the default is not offered
// "set-default". The toggle resumes when the queue is paused or rejects documents, and otherwise
// pauses: a default queue that is printing but rejecting gives "open" and "toggle-enabled", the
// latter titled "Resume printer". An unreachable queue that accepts documents still offers to
// pause.
TEST(ItemResources, PrinterActionsFollowDefaultAndPauseState) {
    struct Case {
        std::string name;
        bool is_default;
        bool accepting;
        hp::QueueState state;
        std::vector<std::string> names;
        std::string toggle_title;
        std::string toggle_operation;
    };
    using enum hp::QueueState;
    const std::vector<Case> cases = {
        {"plain ready", false, true, Ready, {"open", "set-default", "toggle-enabled"}, "Pause printer", "pause"},
        {"default printing", true, true, Printing, {"open", "toggle-enabled"}, "Pause printer", "pause"},
        // Paused by the print service yet still taking documents: it can be resumed.
        {"paused, accepting", false, true, Paused, {"open", "set-default", "toggle-enabled"}, "Resume printer",
         "resume"},
        {"rejecting, ready", false, false, Ready, {"open", "set-default", "toggle-enabled"}, "Resume printer",
         "resume"},
        {"rejecting, printing", true, false, Printing, {"open", "toggle-enabled"}, "Resume printer", "resume"},
        {"unreachable", false, true, Unreachable, {"open", "set-default", "toggle-enabled"}, "Pause printer", "pause"},
    };
    for (const Case& c : cases) {
        hp::PrintQueue queue = testing::queue_named("Studio_printer", c.is_default);
        queue.accepting = c.accepting;
        queue.state = c.state;
        const Resource resource = printer_resource(queue);
        EXPECT_EQ(resource.kind, "pagewell.printer") << c.name;
        // The title shows the underscore as a space, while the payloads below must keep the exact
        // queue name.
        EXPECT_EQ(resource.title, "Studio printer") << c.name;
        const std::vector<SeenAction> actions = actions_of(resource);
        std::vector<std::string> names;
        for (const SeenAction& a : actions) names.push_back(a.name);
        EXPECT_EQ(names, c.names) << c.name;
        // The s suffix is needed: a plain literal would end at the NUL and lose the printer's
        // name.
        EXPECT_EQ(actions.front(), (SeenAction{"open", "Open printer", 2, "device\0Studio_printer"s})) << c.name;
        // The toggle is last whether or not "set-default" is present, so it is found from the back
        // rather than by a fixed index.
        EXPECT_EQ(actions.back(),
                  (SeenAction{"toggle-enabled", c.toggle_title, 1, c.toggle_operation + '\0' + "Studio_printer"}))
            << c.name;
        if (!c.is_default) {
            EXPECT_EQ(actions.at(1), (SeenAction{"set-default", "Set as default printer", 1, "default\0Studio_printer"s}));
        }
    }
}

TEST(ItemResources, JobActionsInEveryState) {
    const SeenAction open{"open-queue", "Open queue", 2, "queue"};
    const SeenAction cancel{"cancel", "Cancel document", 1, "cancel\0Studio_printer-9"s};
    const SeenAction retry{"retry", "Print again", 1, "retry\0Studio_printer-9"s};
    // The row number is the numeric value of the job state, so rows must stay in the order of
    // hp::JobState. State 3 is the one that offers both cancel and retry; state 6 leaves just the
    // way to the queue.
    const std::vector<std::vector<SeenAction>> by_state = {
        {open, cancel},         // 0
        {open, cancel},         // 1 waiting
        {open, cancel},         // 2 in progress
        {open, cancel, retry},  // 3 needs attention
        {open, retry},          // 4 canceled
        {open, retry},          // 5 could not print
        {open},                 // 6 printed
    };
    for (std::size_t state = 0; state < by_state.size(); ++state) {
        hp::PrintJob job = testing::job_with("Studio_printer-9", "Studio_printer", static_cast<hp::JobState>(state));
        // Differs from the job's id, which shows that the title comes from the document while the
        // id and payloads come from the job.
        job.title = "Report.pdf";
        const Resource resource = job_resource(job);
        EXPECT_EQ(resource.id, "pagewell.job." + hex_encode("Studio_printer-9"));
        EXPECT_EQ(resource.kind, "pagewell.job");
        EXPECT_EQ(resource.title, "Report.pdf");
        EXPECT_EQ(actions_of(resource), by_state[state]) << "state " << state;
    }
}

TEST(ItemResources, ScannerOffersToScanWithIt) {
    const Resource resource = scanner_resource({"escl:desk", "Desk scanner"});
    EXPECT_EQ(resource.id, "pagewell.scanner.6573636c3a6465736b");
    EXPECT_EQ(resource.kind, "pagewell.scanner");
    EXPECT_EQ(resource.title, "Desk scanner");
    // The payload names the device by its id, not by the title a person sees.
    EXPECT_EQ(actions_of(resource), (std::vector<SeenAction>{{"scan", "Scan a document", 2, "scan-device\0escl:desk"s}}));
}

// Each byte becomes two lowercase digits, with a leading zero where needed: 0x0f gives "0f", not
// "f". Text is encoded by its UTF-8 bytes, so the u with two dots takes four digits, c3bc.
TEST(ItemResources, HexEncodingKeepsEveryByte) {
    struct Case {
        std::string bytes;
        std::string hex;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"A", "41"},
        {"\x0f", "0f"},
        {"\0"s, "00"},
        {"\xff\x10", "ff10"},
        {"B\u00fcro", "42c3bc726f"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex_encode(c.bytes), c.hex) << c.hex;

    // An empty name is accepted and leaves the bare prefix as the id.
    EXPECT_EQ(printer_resource(testing::queue_named("")).id, "pagewell.printer.");
    // Names alike to the eye, apart in their bytes.
    const std::vector<std::string> names = {"B\u00fcro", "B\u00f6ro", "Bu\u0308ro", "Buro"};
    std::vector<std::string> ids;
    for (const std::string& name : names) ids.push_back(printer_resource(testing::queue_named(name)).id);
    // adjacent_find compares neighbours only, so equal ids have to be brought together first.
    std::ranges::sort(ids);
    EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end());
}

// The byte 0xff is never valid in UTF-8, so a JSON string cannot carry it, but hex can. The item
// therefore stays in the tree with its id, and an action is left out if its payload would contain
// the name. All of a printer's actions do; a job in progress loses "cancel" and keeps
// "open-queue".
TEST(ItemResources, NameThatCannotBeWrittenAsJsonLosesOnlyItsActions) {
    hp::PrintQueue queue = testing::queue_named("Bad\xff");
    const Resource printer = printer_resource(queue);
    EXPECT_EQ(printer.id, "pagewell.printer.426164ff");
    EXPECT_TRUE(printer.actions.empty());

    hp::PrintJob job = testing::job_with("Bad\xff-1", "Bad\xff", hp::JobState::InProgress);
    const std::vector<SeenAction> actions = actions_of(job_resource(job));
    ASSERT_EQ(actions.size(), 1u) << "the queue action carries no name";
    EXPECT_EQ(actions[0].name, "open-queue");
}

// Ties the two ends together: what the resources offer must be accepted by operation_message, the
// reader of such payloads.
TEST(ItemResources, EveryActionReadsBackAsTheOperationItOffers) {
    Pagewell surface = Pagewell::for_scene(model::PreviewScene::Empty);
    surface.snapshot = testing::snapshot_of(
        {testing::queue_named("Studio_printer")},
        {testing::job_with("Studio_printer-3", "Studio_printer", hp::JobState::NeedsAttention)},
        {{"escl:desk", "Desk scanner"}});
    // Holds pointers into the tree below, which must stay unchanged while they are in use.
    std::vector<std::pair<const Resource*, const ActionSpec*>> all;
    const std::vector<Resource> tree = surface.resources();
    for (const ActionSpec& a : tree.front().actions) all.push_back({&tree.front(), &a});
    for (const Resource& item : tree.front().children) {
        for (const ActionSpec& a : item.actions) all.push_back({&item, &a});
    }
    // Eight for the dashboard, three for the printer, three for the job and one for the scanner.
    // The count guards against the loop below passing because it had little to visit.
    ASSERT_EQ(all.size(), 8u + 3u + 3u + 1u);
    for (const auto& [resource, action] : all) {
        ASSERT_TRUE(action->operation_type.has_value());
        EXPECT_EQ(*action->operation_type, operation_id);
        const auto& encoded = std::get<vask_actions::action::EncodedAction>(action->input);
        EXPECT_EQ(encoded.type_id, operation_id);
        const auto read = operation_message(static_cast<std::uint8_t>(action->execution_kind), operation_id,
                                            encoded.payload_text());
        // The result has two layers: the outer one tells whether reading failed, the inner one
        // whether a message came out. The outer must be checked first, as the next line looks
        // inside it.
        ASSERT_TRUE(read.has_value()) << resource->id << " " << action->name << ": " << read.error();
        EXPECT_TRUE(read->has_value()) << resource->id << " " << action->name;
    }
}

}  // namespace
}  // namespace pagewell::surface
