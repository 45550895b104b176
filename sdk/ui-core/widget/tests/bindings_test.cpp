/*
 * Tests how buttons and segmented toggle groups are bound to actions. Binding attaches a resource
 * whose action encodes a payload, and the tests then follow that payload through presses, pointer
 * events and routed operations to its effect: a callback, a message on a channel or an index in a
 * local state cell. The button tests build their own controls, while the segment tests mostly
 * share a fixture holding one cell and one bound group. The last test draws an unbound group into
 * a recording painter and counts the calls. Layout has to be applied before pointer events or
 * drawing.
 */
#include <gtest/gtest.h>

#include <string>

#include "vask_ui/channel.hpp"
#include "vask_ui/widget/button_binding.hpp"
#include "vask_ui/widget/segment_binding.hpp"
#include "vask_ui/widget/testing/recording_painter.hpp"
#include "vask_ui/theme/theme.hpp"

namespace vask_ui::widget {
namespace {

using vask_actions::params::ActionArgs;
using vask_actions::resource::ExecutionKind;

struct Posted {
    std::string text;
    // Lets EXPECT_EQ compare the optional returned by try_take with a plain message; an empty
    // optional never equals one, so a missing message fails the check.
    bool operator==(const Posted&) const = default;
};

TEST(ButtonBinding, BuildsTheControlResourceForEachKind) {
    struct Case { ExecutionKind kind; std::array<std::uint8_t, 5> codes; };
    // The codes depend on the kind: View has its own set, while a kind cast from 0 gets the same
    // codes as Command.
    const Case cases[] = {{ExecutionKind::Command, {0, 2, 0, 1, 3}},
                          {ExecutionKind::View, {0, 0, 0, 0, 1}},
                          {static_cast<ExecutionKind>(0), {0, 2, 0, 1, 3}}};
    for (const Case& c : cases) {
        button::Button bound = bind_invoke_action(button::Button("pagewell.scan.rotate", "Rotate right", 0), c.kind, [] {});
        // Fatal on purpose, since the next line dereferences the optional.
        ASSERT_TRUE(bound.bound_resource().has_value());
        const auto& resource = *bound.bound_resource();
        EXPECT_EQ(resource.id, "vask.control:pagewell.scan.rotate");
        EXPECT_EQ(resource.kind, "vask.control");
        EXPECT_EQ(resource.title, "Rotate right");
        ASSERT_EQ(resource.actions.size(), 1u);
        const auto& action = resource.actions[0];
        EXPECT_EQ(action.name, "invoke");
        EXPECT_EQ(action.title, "Rotate right");
        EXPECT_EQ(action.operation_type, "vask.ui.control.invoke");
        EXPECT_EQ(action.execution_kind, c.kind);
        EXPECT_EQ(action.settings.codes, c.codes);
        EXPECT_TRUE(action.params.empty());
        EXPECT_FALSE(action.risk.has_value());
        // The arguments play no part here: the payload is the button's key written as a JSON
        // string, quotes included.
        EXPECT_EQ(action.encode_args(ActionArgs{}).payload_text(), "\"pagewell.scan.rotate\"");
        ASSERT_TRUE(std::holds_alternative<vask_actions::action::EncodedAction>(action.input));
        EXPECT_EQ(std::get<vask_actions::action::EncodedAction>(action.input).type_id, "vask.ui.control.invoke");
        ASSERT_TRUE(bound.binding().has_value());
        EXPECT_EQ(bound.binding()->resource_id, resource.id);
        EXPECT_TRUE(bound.has_action_control_bindings());
        EXPECT_EQ(bound.resources().size(), 1u);
    }
}

// The id is plain concatenation, while the payload goes through JSON string encoding. A key ending
// in a"b\c stays as it is in the id, but its quote and backslash each gain a backslash in the
// payload. An empty label is still a valid title.
TEST(ButtonBinding, PayloadEscapesTheKeyButTheResourceIdDoesNot) {
    const std::string key = "pagewell.history.repeat.a\"b\\c";
    button::Button bound = bind_button_action(button::Button(key, "", 0));
    EXPECT_EQ(bound.bound_resource()->id, "vask.control:" + key);
    EXPECT_EQ(bound.bound_resource()->title, "");
    EXPECT_EQ(bound.bound_resource()->actions[0].title, "");
    EXPECT_EQ(bound.bound_resource()->actions[0].encode_args(ActionArgs{}).payload_text(),
              R"("pagewell.history.repeat.a\"b\\c")");
    const std::string long_key(300, 'k');
    // 300 key bytes plus the two enclosing quotes make 302.
    EXPECT_EQ(build_action_spec("invoke", "t", ExecutionKind::Command, kInvokeActionId, long_key)
                  ->encode_args(ActionArgs{}).payload.size(),
              302u);  // the 128-byte room is a start, not a limit
}

TEST(ButtonBinding, AKeyThatIsNotUtf8IsAnEncodeFailure) {
    // The byte 0xff never occurs in valid UTF-8, so the key cannot become a JSON string. The
    // failure comes back from building the spec, before anything is encoded on demand.
    auto spec = build_action_spec("invoke", "t", ExecutionKind::Command, kInvokeActionId, std::string("\xff"));
    ASSERT_FALSE(spec.has_value());
    EXPECT_TRUE(std::holds_alternative<vask_actions::payload_error::Encode>(spec.error()));
}

// A failed spec does not fail the binding. The callback is still installed and press still runs
// it, but no resource is attached, so there is no invocation to take afterwards.
TEST(ButtonBinding, AKeyThatIsNotUtf8LeavesAButtonToPressThatOffersNoAction) {
    // Declared before the button because the callback holds a reference to it and must not outlive
    // it.
    int presses = 0;
    button::Button bound =
        bind_invoke_action(button::Button("open.Bad\xff", "Open", 0), ExecutionKind::Command, [&] { ++presses; });
    EXPECT_FALSE(bound.bound_resource().has_value());
    EXPECT_FALSE(bound.has_action_control_bindings());
    EXPECT_TRUE(bound.press());
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(bound.take_control_invocation().has_value());
}

TEST(ButtonBinding, PressPostsTheCapturedMessageEachTime) {
    auto [sender, receiver] = channel::make_channel<Posted>();
    button::Button bound = bind_button_action(button::Button("pagewell.back", "Pagewell", 0), sender, Posted{"back"});
    // Gives the button its bounds, so that the pointer events at (10, 10) land inside its 100 by
    // 44 area.
    bound.apply_layout(Rect{0, 0, 100, 44}, {});
    event::EventContext context;
    bound.handle_event(event::PointerDown{10, 10, event::PointerButton::Left, 1}, context);
    bound.handle_event(event::PointerUp{10, 10, event::PointerButton::Left}, context);
    EXPECT_EQ(receiver.try_take(), Posted{"back"});
    // The same click that posted the message also leaves an invocation, carrying the resource id
    // and the encoded key.
    auto invocation = bound.take_control_invocation();
    ASSERT_TRUE(invocation.has_value());
    EXPECT_EQ(invocation->resource_id, "vask.control:pagewell.back");
    EXPECT_EQ(invocation->payload, "\"pagewell.back\"");

    // Through the platform's invoke action, only with this button's own payload.
    EXPECT_EQ(bound.route_resource_operation({}, 1, "vask.ui.control.invoke", "\"pagewell.back\"", {}).kind, Outcome::Kind::Handled);
    // A different key in the payload, or 0 instead of 1 as the second argument, makes the button
    // decline the operation.
    EXPECT_EQ(bound.route_resource_operation({}, 1, "vask.ui.control.invoke", "\"other\"", {}).kind, Outcome::Kind::NotHandled);
    EXPECT_EQ(bound.route_resource_operation({}, 0, "vask.ui.control.invoke", "\"pagewell.back\"", {}).kind, Outcome::Kind::NotHandled);
    // One message for the one handled operation, then nothing: the two declined operations posted
    // none.
    EXPECT_EQ(receiver.try_take(), Posted{"back"});
    EXPECT_FALSE(receiver.try_take().has_value());
}

TEST(ButtonBinding, PressAfterTheReceiverHasGoneDoesNothing) {
    auto channel_pair = channel::make_channel<Posted>();
    // The receiver is then moved into a local that dies at the end of its block, so the press
    // posts to a channel nobody reads. It must still report success and not throw.
    button::Button bound = bind_button_action(button::Button("k", "K", 0), channel_pair.first, Posted{"x"});
    { auto gone = std::move(channel_pair.second); }
    EXPECT_TRUE(bound.press());
}

TEST(ButtonBinding, RebindingKeepsOnlyTheSecondResourceAndCallback) {
    int first = 0, second = 0;
    button::Button bound = bind_invoke_action(button::Button("k", "K", 0), ExecutionKind::Command, [&] { ++first; });
    // Binding again replaces both callback and resource instead of adding to them: one press
    // raises only the second counter, and there is still a single action, now of kind View.
    bound = bind_invoke_action(std::move(bound), ExecutionKind::View, [&] { ++second; });
    bound.press();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(bound.bound_resource()->actions.size(), 1u);
    EXPECT_EQ(bound.bound_resource()->actions[0].execution_kind, ExecutionKind::View);
}

// Each test gets a fresh cell and group. The cell starts at 1, matching the group's initial
// selection of "300 dpi".
class SegmentBinding : public ::testing::Test {
protected:
    // Must stay declared before the group: members are initialized in declaration order, and the
    // group's initializer uses the cell.
    LocalState<std::uint64_t> cell{1};
    toggle_group::ToggleGroup group = bind_segment_select_action(
        toggle_group::ToggleGroup({"150 dpi", "300 dpi", "600 dpi"}, 1).with_id("pagewell.scan.resolution"),
        "pagewell.scan.resolution.select", cell);

    const vask_actions::resource::ActionSpec& action() const { return group.bound_resource()->actions.at(0); }
    std::string encode(const char* args_json) const {
        return action().encode_args(ActionArgs(nlohmann::json::parse(args_json))).payload_text();
    }
};

TEST_F(SegmentBinding, BuildsTheSegmentedResource) {
    // The id given to the binding replaces the one set earlier through with_id, and also serves as
    // the resource title.
    EXPECT_EQ(group.widget_id(), "pagewell.scan.resolution.select");
    const auto& resource = *group.bound_resource();
    EXPECT_EQ(resource.id, "vask.control:pagewell.scan.resolution.select");
    EXPECT_EQ(resource.kind, "vask.control.segmented");
    EXPECT_EQ(resource.title, "pagewell.scan.resolution.select");
    EXPECT_EQ(action().name, "select");
    EXPECT_EQ(action().title, "Select");
    EXPECT_EQ(action().execution_kind, ExecutionKind::View);
    EXPECT_EQ(action().operation_type, "vask.ui.segmented.select");
    EXPECT_EQ(action().settings.codes, (std::array<std::uint8_t, 5>{0, 0, 0, 0, 1}));
    ASSERT_EQ(action().params.size(), 1u);
    EXPECT_EQ(action().params[0].name.view(), "index");
    EXPECT_EQ(action().params[0].description.view(), "Zero-based segment index");
    EXPECT_FALSE(action().params[0].repeated);
    EXPECT_TRUE(action().params[0].required);
    ASSERT_TRUE(std::holds_alternative<vask_actions::resource::DerivedInput>(action().input));
    const auto& state = group.binding_state();
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->available);
    EXPECT_TRUE(state->queue.empty());
    EXPECT_EQ(state->binding.action.encode.get(), action().encode.get());  // one shared encoder
    // The mapper turns a segment index into action arguments; the encoder later adds the control
    // id to them.
    EXPECT_EQ((*state->binding.mapper)(1).dump(), R"({"index":1})");
}

// The encoder does not check the range, so -1 passes through. A missing index, a string, a
// fraction or 18446744073709551615, which exceeds a signed 64-bit integer, becomes 0. Payloads are
// compared as text, so the member order counts too.
TEST_F(SegmentBinding, EncodesControlThenIndex) {
    struct Case { const char* args; const char* payload; };
    const Case cases[] = {
        {R"({"index":2})", R"({"control":"pagewell.scan.resolution.select","index":2})"},
        {R"({"index":-1})", R"({"control":"pagewell.scan.resolution.select","index":-1})"},
        {R"({})", R"({"control":"pagewell.scan.resolution.select","index":0})"},
        {R"({"index":"2"})", R"({"control":"pagewell.scan.resolution.select","index":0})"},
        {R"({"index":1.5})", R"({"control":"pagewell.scan.resolution.select","index":0})"},
        {R"({"index":18446744073709551615})", R"({"control":"pagewell.scan.resolution.select","index":0})"},
    };
    for (const Case& c : cases) EXPECT_EQ(encode(c.args), c.payload) << c.args;
    EXPECT_EQ(action().encode_args(ActionArgs{}).type_id, "vask.ui.segmented.select");
}

TEST_F(SegmentBinding, SelectPublishesOnlyIndexesThatNameASegment) {
    struct Case { const char* args; bool selects; std::uint64_t cell_after; };
    const Case cases[] = {
        // No readable index selects the first segment; one outside the segments selects nothing.
        {R"({"index":2})", true, 2},  {R"({"index":0})", true, 0},   {R"({})", true, 0},
        {R"({"index":-1})", false, 1}, {R"({"index":3})", false, 1},  {R"({"index":"1"})", true, 0},
        {R"({"index":1.5})", true, 0},
    };
    for (const Case& c : cases) {
        // A separate cell per case, starting at 1 and version 0, so a refused selection can be
        // told from one that chose segment 0.
        LocalState<std::uint64_t> own(1);
        toggle_group::ToggleGroup bound = bind_segment_select_action(toggle_group::ToggleGroup({"a", "b", "c"}, 1),
                                                                     "pagewell.scan.resolution.select", own);
        // Encoded by the fixture's group but routed to the new one, which accepts it because both
        // use the same control id. For example, index 3 encodes unchanged, lies outside segments 0
        // to 2 and fails, leaving the cell at 1; the string "1" encodes as 0 and selects the first
        // segment.
        const std::string payload = encode(c.args);
        Outcome outcome = bound.route_resource_operation({}, 2, "vask.ui.segmented.select", payload, {});
        EXPECT_EQ(outcome.kind, c.selects ? Outcome::Kind::Handled : Outcome::Kind::Failed) << c.args;
        EXPECT_EQ(own.get(), c.cell_after) << c.args;
        // The version counts publications: one for an accepted index, none for a refused one.
        EXPECT_EQ(own.version(), c.selects ? 1u : 0u) << c.args;
        EXPECT_EQ(bound.selected(), c.cell_after) << c.args;
    }
}

// A payload naming another control gives NotHandled, unlike a bad index for this control, which
// gives Failed. The cell is left alone either way.
TEST_F(SegmentBinding, SelectForAnotherControlIsNotHandled) {
    Outcome outcome = group.route_resource_operation({}, 2, "vask.ui.segmented.select",
                                                     R"({"control":"pagewell.scan.color.select","index":0})", {});
    EXPECT_EQ(outcome.kind, Outcome::Kind::NotHandled);
    EXPECT_EQ(cell.version(), 0u);
}

TEST_F(SegmentBinding, ChoosingASegmentPublishesItsIndexIntoTheCell) {
    group.apply_layout(Rect{0, 0, 300, 36}, {});
    // Only meaningful after layout. One unit right of this left edge is inside the third segment.
    const Rect third = group.segment_rect(2);
    event::EventContext context;
    // Pointer down alone selects; no pointer up is sent.
    group.handle_event(event::PointerDown{third.x0 + 1, 10, event::PointerButton::Left, 1}, context);
    EXPECT_EQ(cell.get(), 2u);
    EXPECT_EQ(cell.version(), 1u);
    auto invocation = group.take_control_invocation();
    ASSERT_TRUE(invocation.has_value());
    // The invocation carries the mapper's arguments, without the control id that the encoded
    // payload has.
    EXPECT_EQ(invocation->payload, R"({"index":2})");
    // Key actions select by their first number, and only within the segments.
    ActionContext action_context;
    EXPECT_TRUE(group.perform_semantic_action("vask.key-action:select:0", {}, action_context));
    EXPECT_FALSE(group.perform_semantic_action("vask.key-action:select:3", {}, action_context));
    // Holds the 0 from the accepted action; the refused 3 changed nothing.
    EXPECT_EQ(cell.get(), 0u);
}

// Index 7 with three segments is kept without clamping to a neighbour: no label, no highlight, yet
// all three texts are still drawn.
TEST(ToggleGroup, AnOutOfRangeIndexShowsNoSegmentSelected) {
    toggle_group::ToggleGroup group({"Color", "Grayscale", "Text"}, 7);
    EXPECT_FALSE(group.selected_label().has_value());
    EXPECT_EQ(group.accessibility().label, "");
    group.apply_layout(Rect{0, 0, 300, 36}, {});
    testing::RecordingPainter painter;
    group.draw(painter, theme::Theme::dark(), 1.0, 1.0, {});
    const theme::Theme dark = theme::Theme::dark();
    std::size_t highlighted = 0;
    // A selected segment is recognised by a rectangle filled with the accent colour; each match
    // adds 1.
    for (const auto& call : painter.calls) highlighted += call.kind == "fill_rect" && call.color == dark.accent;
    EXPECT_EQ(highlighted, 0u);
    EXPECT_EQ(painter.count("text"), 3u);

    // The counterpart with a valid index. Finding exactly one highlight shows that the zero above
    // is not just the count missing them.
    toggle_group::ToggleGroup chosen({"Color", "Grayscale", "Text"}, 1);
    chosen.apply_layout(Rect{0, 0, 300, 36}, {});
    testing::RecordingPainter second;
    chosen.draw(second, dark, 1.0, 1.0, {});
    highlighted = 0;
    for (const auto& call : second.calls) highlighted += call.kind == "fill_rect" && call.color == dark.accent;
    EXPECT_EQ(highlighted, 1u);
}

}  // namespace
}  // namespace vask_ui::widget
