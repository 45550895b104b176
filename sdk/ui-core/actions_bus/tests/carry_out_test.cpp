/*
 * Runs carry_out on a fresh TestRoot for each row of a table and compares the reply's two strings,
 * its changed flag and the effect on the tree with what the row expects. A row may first adjust
 * the root, and its check then reads the recorded operations, the press counters and the segment
 * cell. The rows go from calls refused before they reach a widget, through operations the root
 * answers itself, to bound controls reached either by resource id and action or by the raw
 * operation underneath.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "pagewell/testing/case_name.hpp"
#include "test_tree.hpp"
#include "vask_ui/actions_bus/carry_out.hpp"

namespace vask_ui::actions_bus {
namespace {

using testing::Operation;
using testing::TestRoot;

// One row of the table. The tree is built in the test body and not here, so no row sees what
// another one did and their order does not matter.
struct OutcomeCase {
    const char* name;
    Request request;
    std::function<void(TestRoot&)> prepare;  // null: the root as built
    std::string outcome;
    // The rows expect a text here only with kFailed; kHandled and kNotHandled come with an empty
    // one.
    std::string message;
    std::function<void(const TestRoot&)> check;  // what the call did to the tree
};

// Shows a row by its name in test listings.
void PrintTo(const OutcomeCase& row, std::ostream* out) { *out << row.name; }

class Outcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(Outcomes, AnswerWithTheOutcomeAndDoOnlyWhatItSays) {
    const OutcomeCase& c = GetParam();
    TestRoot root;
    // Has to run before the call, so that carry_out meets the adjusted root, such as one whose
    // answer is false.
    if (c.prepare) c.prepare(root);
    const Reply reply = carry_out(c.request, root);
    // Fatal, because the two lines below index values without a bounds check.
    ASSERT_EQ(reply.values.size(), 2u);
    EXPECT_EQ(reply.values[0], c.outcome);
    EXPECT_EQ(reply.values[1], c.message);
    // A declined call counts as no change even when the root was asked and recorded it, as in
    // root_declines.
    EXPECT_EQ(reply.changed, c.outcome == kHandled);
    if (c.check) c.check(root);
}

// For calls that must end without an effect. TestRoot records an operation only after it has
// accepted the kind and the id, so a raw call with kind 0 or an unknown id passes here although it
// may have reached the root.
void nothing_happened(const TestRoot& root) {
    EXPECT_TRUE(root.operations.empty());
    EXPECT_EQ(root.saves, 0);
    EXPECT_EQ(root.second, 0);
    EXPECT_EQ(root.segment.get(), 0u);
}

// Builds a check that exactly one operation was recorded, with this kind, id and payload, and that
// no save button took the call. The check runs long after this function has returned, so it keeps
// its own copy of the expected operation.
std::function<void(const TestRoot&)> operation_reached(Operation expected) {
    return [expected](const TestRoot& root) {
        // Returns from the lambda when the count is wrong, which keeps operations[0] from being
        // read on an empty vector.
        ASSERT_EQ(root.operations.size(), 1u);
        EXPECT_EQ(root.operations[0], expected);
        EXPECT_EQ(root.saves, 0);
    };
}

// Builds a check on the cell that the segmented control is bound to. The empty operation list
// shows that the control took the call and not the root. In the rows that refuse an index, 0 means
// the cell kept the value it was built with.
std::function<void(const TestRoot&)> segment_is(std::uint64_t index) {
    return [index](const TestRoot& root) {
        EXPECT_EQ(root.segment.get(), index);
        EXPECT_TRUE(root.operations.empty());
    };
}

void first_button_pressed(const TestRoot& root) {
    EXPECT_EQ(root.saves, 1);
    EXPECT_EQ(root.second, 0) << "only the first control under a key is pressed";
    // The note is still waiting because no update has run since the press; an update would erase
    // it and rebuild the screen.
    EXPECT_EQ(*root.posted, std::vector<std::string>{"save"}) << "the press went through the button's own callback";
    EXPECT_TRUE(root.operations.empty()) << "the root's own operation is not asked once a control took it";
}

// The segmented control shows `index` before the call.
std::function<void(TestRoot&)> start_on_segment(std::uint64_t index) {
    return [index](TestRoot& root) {
        // Must come before the update: build_screen reads the cell while it constructs the
        // control, so in the other order the control would still show segment 0.
        root.segment.publish(index);
        root.posted->push_back("rebuild");  // the next update builds the screen from the cell
        // Also erases the note again, so posted is empty when the call under test is made.
        root.update();
    };
}

// The control has three segments, which makes 0 to 2 the accepted range; 3 and -1 both get this
// text.
constexpr const char* kBadSegment = "The segment index does not name one of this control's segments.";

INSTANTIATE_TEST_SUITE_P(
    Cases, Outcomes,
    ::testing::Values(
        OutcomeCase{"unknown_resource", Invoke{"test.nothing", "refresh", ""}, {}, kFailed, "no such resource",
                    nothing_happened},
        OutcomeCase{"unknown_action", Invoke{"test.root", "refresh-all", ""}, {}, kFailed, "no such action",
                    nothing_happened},
        OutcomeCase{"action_of_another_resource", Invoke{"test.item.1", "refresh", ""}, {}, kFailed, "no such action",
                    nothing_happened},
        OutcomeCase{"arguments_not_json", Invoke{"test.root", "refresh", "{index: 1"}, {}, kFailed,
                    "the arguments text is not JSON", nothing_happened},
        OutcomeCase{"arguments_not_an_object", Invoke{"test.root", "refresh", "[1]"}, {}, kFailed,
                    "the arguments text must be a JSON object", nothing_happened},
        OutcomeCase{"root_operation_handled", Invoke{"test.root", "refresh", ""}, {}, kHandled, "",
                    operation_reached({1, "test.operation", "\"refresh\""})},
        OutcomeCase{"root_view_operation_keeps_its_kind", Invoke{"test.root", "open", "{}"}, {}, kHandled, "",
                    operation_reached({2, "test.operation", "\"open\""})},
        OutcomeCase{"child_resource_operation", Invoke{"test.item.1", "remove", ""}, {}, kHandled, "",
                    operation_reached({1, "test.operation", std::string("\"remove\\u0000one\"")})},
        OutcomeCase{"root_declines", Invoke{"test.root", "refresh", ""}, [](TestRoot& r) { r.answer = false; },
                    kNotHandled, "", operation_reached({1, "test.operation", "\"refresh\""})},
        OutcomeCase{"root_fails_with_its_text", Invoke{"test.root", "refresh", ""},
                    [](TestRoot& r) { r.answer = std::unexpected(std::string("the item is gone")); }, kFailed,
                    "the item is gone", operation_reached({1, "test.operation", "\"refresh\""})},
        OutcomeCase{"button_invoke_presses_the_button", Invoke{"vask.control:test.save", "invoke", ""}, {}, kHandled,
                    "", first_button_pressed},
        OutcomeCase{"button_ignores_arguments", Invoke{"vask.control:test.save", "invoke", R"({"index":4})"}, {},
                    kHandled, "", first_button_pressed},
        OutcomeCase{"segment_select", Invoke{"vask.control:test.quality.select", "select", R"({"index":2})"}, {},
                    kHandled, "", segment_is(2)},
        OutcomeCase{"segment_select_out_of_range", Invoke{"vask.control:test.quality.select", "select", R"({"index":3})"},
                    {}, kFailed, kBadSegment, segment_is(0)},
        OutcomeCase{"segment_select_negative", Invoke{"vask.control:test.quality.select", "select", R"({"index":-1})"},
                    {}, kFailed, kBadSegment, segment_is(0)},
        // Without a readable index the first segment is chosen; the control starts on another one.
        OutcomeCase{"segment_select_without_index", Invoke{"vask.control:test.quality.select", "select", ""},
                    start_on_segment(2), kHandled, "", segment_is(0)},
        OutcomeCase{"segment_select_empty_arguments", Invoke{"vask.control:test.quality.select", "select", "{}"},
                    start_on_segment(2), kHandled, "", segment_is(0)},
        OutcomeCase{"segment_select_text_index", Invoke{"vask.control:test.quality.select", "select",
                                                        R"({"index":"2"})"},
                    start_on_segment(1), kHandled, "", segment_is(0)},
        OutcomeCase{"raw_operation", InvokeOperation{1, "test.operation", "\"anything\""}, {}, kHandled, "",
                    operation_reached({1, "test.operation", "\"anything\""})},
        OutcomeCase{"raw_operation_kind_zero", InvokeOperation{0, "test.operation", "\"refresh\""}, {}, kNotHandled,
                    "", nothing_happened},
        OutcomeCase{"raw_operation_of_unknown_id", InvokeOperation{1, "test.other", "\"refresh\""}, {}, kNotHandled,
                    "", nothing_happened},
        OutcomeCase{"raw_control_operation_reaches_the_button", InvokeOperation{1, "vask.ui.control.invoke",
                                                                                "\"test.save\""},
                    {}, kHandled, "", first_button_pressed},
        OutcomeCase{"raw_control_operation_for_no_button", InvokeOperation{1, "vask.ui.control.invoke",
                                                                           "\"test.plain\""},
                    {}, kNotHandled, "", nothing_happened},
        OutcomeCase{"raw_select_reaches_the_segmented_control",
                    InvokeOperation{2, "vask.ui.segmented.select", R"({"control":"test.quality.select","index":1})"},
                    {}, kHandled, "", segment_is(1)}),
    pagewell::testing::CaseName{});

}  // namespace
}  // namespace vask_ui::actions_bus
