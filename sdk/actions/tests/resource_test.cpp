/*
 * Tests resources, actions, bindings and derived input, along with the parameter texts, argument
 * reading and debug forms they rely on. Several tests take their actions from action_named, whose
 * encoder returns a fixed payload, so the payload tells which action ran. The derived-input test
 * uses an encoder of its own that does read its arguments.
 */
#include "vask_actions/resource.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace vask_actions::resource {
namespace {

using action::EncodedAction;
using params::ActionArgs;

// The lambda holds its own copy of payload, so the encoder stays usable after this function
// returns. The arguments are ignored.
ActionSpec action_named(std::string name, std::string payload) {
    ActionSpec spec;
    spec.name = std::move(name);
    spec.operation_type = "test.op";
    spec.encode = std::make_shared<const Encoder>(
        [payload](const ActionArgs&) { return EncodedAction{"test.op", {payload.begin(), payload.end()}}; });
    return spec;
}

TEST(Resource, NewHoldsOnlyItsTextsAndWithActionAppends) {
    Resource resource("vask.control:a", "vask.control", "A");
    EXPECT_TRUE(resource.actions.empty());
    EXPECT_TRUE(resource.children.empty());
    EXPECT_TRUE(resource.entries.empty());
    EXPECT_FALSE(resource.labels.has_value());

    // Both calls act on expiring values and so take the && overload; the second must append behind
    // the first, not replace it.
    Resource with = std::move(resource).with_action(action_named("first", "1")).with_action(action_named("invoke", "2"));
    ASSERT_EQ(with.actions.size(), 2u);
    ASSERT_NE(with.find_action("invoke"), nullptr);
    EXPECT_EQ(with.find_action("invoke")->encode_args(ActionArgs{}).payload_text(), "2");
    EXPECT_EQ(with.find_action("Invoke"), nullptr);  // byte for byte
}

TEST(SettingsBlock, CodesFollowTheExecutionKind) {
    struct Case { std::uint8_t kind; std::array<std::uint8_t, 5> codes; };
    // Kind 2 is the one whose second and fourth codes are 0, which makes the last 0 + 1. Kind 7
    // checks that a further value gets the same codes as 0 and 1 instead of failing.
    const Case cases[] = {
        {1, {0, 2, 0, 1, 3}}, {2, {0, 0, 0, 0, 1}}, {0, {0, 2, 0, 1, 3}}, {7, {0, 2, 0, 1, 3}}};
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsBlock::for_kind(static_cast<ExecutionKind>(c.kind)).codes, c.codes) << int(c.kind);
    }
}

TEST(ActionSpec, CopySharesTheEncoderAndOutlivesTheOriginal) {
    auto original = std::make_unique<ActionSpec>(action_named("invoke", "\"x\""));
    ActionSpec copy = *original;
    // Comparing addresses proves that the copy shares one encoder rather than holding an equal
    // one.
    EXPECT_EQ(copy.encode.get(), original->encode.get());
    EXPECT_EQ(copy.encode_args(ActionArgs{}), original->encode_args(ActionArgs{}));
    // Destroying the original drops its share of the encoder; the copy must still encode, and the
    // count of 1 shows that nothing else holds on to it.
    original.reset();
    EXPECT_EQ(copy.encode_args(ActionArgs{}).payload_text(), "\"x\"");
    EXPECT_EQ(copy.encode.use_count(), 1);
}

TEST(ParamText, FixedTextIsSharedByCopiesOwnedTextIsCopied) {
    static constexpr std::string_view literal = "index";
    params::ParamText fixed = params::ParamText::fixed(literal);
    params::ParamText fixed_copy = fixed;
    // Equal data pointers mean the copy still refers to the literal itself; the owned pair below
    // must have separate buffers.
    EXPECT_EQ(fixed_copy.view().data(), literal.data());
    params::ParamText owned = params::ParamText::owned("index");
    params::ParamText owned_copy = owned;
    EXPECT_NE(owned_copy.view().data(), owned.view().data());
    EXPECT_EQ(owned_copy, fixed);
}

TEST(ActionArgs, IntegerReadsOnlySignedSixtyFourBitIntegers) {
    struct Case { const char* json; std::optional<std::int64_t> expected; };
    // The third case is the largest value that fits, the fourth the largest unsigned one, which
    // does not. 2.5, text, true and null are present but not integers; the last two cases have no
    // index to find, the very last not even being an object.
    const Case cases[] = {
        {R"({"index":2})", 2},
        {R"({"index":-1})", -1},
        {R"({"index":9223372036854775807})", std::numeric_limits<std::int64_t>::max()},
        {R"({"index":18446744073709551615})", std::nullopt},
        {R"({"index":2.5})", std::nullopt},
        {R"({"index":"2"})", std::nullopt},
        {R"({"index":true})", std::nullopt},
        {R"({"index":null})", std::nullopt},
        {R"({"other":2})", std::nullopt},
        {R"([2])", std::nullopt},
    };
    for (const Case& c : cases) {
        ActionArgs args(nlohmann::json::parse(c.json));
        EXPECT_EQ(args.integer("index"), c.expected) << c.json;
    }
}

TEST(ActionBinding, UnitForNeedsANullaryActionOfThatName) {
    Resource resource = Resource("vask.control:k", "vask.control", "K").with_action(action_named("invoke", "1"));
    auto bound = ActionBinding::unit_for(resource, "invoke");
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(bound->resource_id, "vask.control:k");
    EXPECT_EQ(bound->action_name, "invoke");
    EXPECT_EQ(bound->mapper, nullptr);
    EXPECT_TRUE(bound->available);

    // The two failures differ: an unknown name is ActionNotExported, while a known action with a
    // parameter is InvalidArguments.
    auto missing = ActionBinding::unit_for(resource, "select");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(debug_string(missing.error()),
              R"(ActionNotExported { resource: "vask.control:k", action: "select" })");

    ActionSpec with_param = action_named("select", "1");
    with_param.params.push_back(params::ParamSpec{params::ParamText::fixed("index"), {}, params::ValueType::Integer,
                                                  {}, std::nullopt, false, true});
    Resource segmented = Resource("r", "k", "t").with_action(with_param);
    auto invalid = ActionBinding::unit_for(segmented, "select");
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(debug_string(invalid.error()), R"(InvalidArguments(Missing { name: "index" }))");
}

TEST(DebugForms, NameVariantsFieldsAndValueTypes) {
    struct Case { std::string got; std::string expected; };
    // The expected texts pin the exact format: value types stand bare, strings are quoted, and the
    // JsonError is nested inside Encode.
    const Case cases[] = {
        {debug_string(ArgumentError{argument_error::WrongType{"index", params::ValueType::Integer, params::ValueType::Text}}),
         R"(WrongType { name: "index", expected: Integer, got: Text })"},
        {debug_string(ArgumentError{argument_error::NotAllowed{"mode", "x", {"a", "b"}}}),
         R"(NotAllowed { name: "mode", value: "x", allowed: ["a", "b"] })"},
        {debug_string(PayloadError{payload_error::Encode{JsonError{316, "invalid UTF-8"}}}),
         R"(Encode(Error { id: 316, message: "invalid UTF-8" }))"},
        {debug_string(PayloadError{payload_error::UnknownType{"t"}}), R"(UnknownType("t"))"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(DerivedInput, DecodesTextArgumentsThroughTheSharedEncoder) {
    auto encoder = std::make_shared<const Encoder>([](const ActionArgs& args) {
        // -99 marks an index that was absent or unreadable and differs from the 3 passed in below.
        std::string text = std::to_string(args.integer("index").value_or(-99));
        return EncodedAction{"wrong.type", {text.begin(), text.end()}};
    });
    std::vector<params::ParamSpec> params_list{params::ParamSpec{params::ParamText::fixed("index"),
                                                                 params::ParamText::fixed("Zero-based segment index"),
                                                                 params::ValueType::Integer, {}, std::nullopt, false, true}};
    DerivedInput input = derive_input(params_list, encoder, "Choose a segment");
    EXPECT_EQ(input.description, "Choose a segment");
    EXPECT_EQ(input.parameter_count, 1);
    EXPECT_EQ((*input.from_text)(R"({"index":3})").payload_text(), "3");
    // The text does not parse, so the encoder runs with no arguments and falls back to -99.
    EXPECT_EQ((*input.from_text)("not json").payload_text(), "-99");
    EXPECT_EQ(nlohmann::json::parse(input.schema)["required"], nlohmann::json::array({"index"}));
    // The encoder writes wrong.type, so this passes only if the type is overwritten.
    EXPECT_EQ(enforce_operation_type((*input.from_text)("{}"), "vask.ui.segmented.select").type_id,
              "vask.ui.segmented.select");
}

}  // namespace
}  // namespace vask_actions::resource
