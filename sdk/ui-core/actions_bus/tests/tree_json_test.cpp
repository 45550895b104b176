/*
 * Checks the JSON text that a ListResources call returns for a TestRoot, and the lookup of single
 * resources in the tree. Most tests parse the listing first and then compare ids or fields, while
 * the layout of the format is compared on the raw text. The array holds the root's resource at 0,
 * the save button at 1 and the segmented control at 2, and the pointers in the field rows depend
 * on that order.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <nlohmann/json.hpp>

#include "pagewell/testing/case_name.hpp"
#include "test_tree.hpp"
#include "vask_ui/actions_bus/carry_out.hpp"
#include "vask_ui/actions_bus/resource_tree.hpp"
#include "vask_ui/actions_bus/tree_json.hpp"

namespace vask_ui::actions_bus {
namespace {

using nlohmann::json;
using testing::TestRoot;

// Takes the same path as a real call, so each listing is also checked to be a single text that
// leaves the tree unchanged. A missing or malformed text makes at or parse throw, which fails the
// test.
json listed(widget::Widget& root) {
    const Reply reply = carry_out(ListResources{}, root);
    EXPECT_EQ(reply.values.size(), 1u);
    EXPECT_FALSE(reply.changed);
    return json::parse(reply.values.at(0));
}

TEST(TreeJson, ListsTheRootsResourcesThenOneResourcePerBoundControl) {
    TestRoot root;
    const json tree = listed(root);
    ASSERT_TRUE(tree.is_array());
    std::vector<std::string> ids;
    for (const json& resource : tree) ids.push_back(resource.at("id"));
    // The second button under the same key is the same resource; the unbound one is none.
    EXPECT_EQ(ids, (std::vector<std::string>{"test.root", "vask.control:test.save", "vask.control:test.quality.select"}));
}

// Each row: a JSON pointer into the listed tree and the value found there.
struct Field {
    const char* name;
    const char* pointer;
    // The type counts too: a kind is a number, and a payload is a string that itself contains JSON
    // text, quotes included.
    json expected;
};

// Shows a row by its name in test listings.
void PrintTo(const Field& row, std::ostream* out) { *out << row.name; }

class TreeJsonField : public ::testing::TestWithParam<Field> {};

TEST_P(TreeJsonField, HoldsTheRecordsTheBindingsBuilt) {
    TestRoot root;
    const json tree = listed(root);
    // at throws when the pointer leads nowhere, so an absent field is not mistaken for null. The
    // row for the segment's payload relies on this, as it expects a null that is really there.
    EXPECT_EQ(tree.at(json::json_pointer(GetParam().pointer)), GetParam().expected) << tree.dump(2);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TreeJsonField,
    ::testing::Values(
        Field{"root_kind", "/0/kind", "test"},
        Field{"root_title", "/0/title", "Test root"},
        Field{"root_action_name", "/0/actions/1/name", "open"},
        Field{"root_action_view_kind", "/0/actions/1/kind", 2},
        Field{"root_action_operation", "/0/actions/0/operation", "test.operation"},
        Field{"root_payload_is_the_json_text", "/0/actions/0/payload", "\"refresh\""},
        Field{"root_action_takes_nothing", "/0/actions/0/params", json::array()},
        Field{"child_resource_id", "/0/children/0/id", "test.item.1"},
        Field{"child_payload_keeps_the_nul_escape", "/0/children/0/actions/0/payload", "\"remove\\u0000one\""},
        Field{"child_has_no_children", "/0/children/0/children", json::array()},
        Field{"button_kind", "/1/kind", "vask.control"},
        Field{"button_title_is_the_first_buttons_label", "/1/title", "Save (0)"},
        Field{"button_action", "/1/actions/0/name", "invoke"},
        Field{"button_operation", "/1/actions/0/operation", "vask.ui.control.invoke"},
        Field{"button_command_kind", "/1/actions/0/kind", 1},
        Field{"button_payload_is_its_key", "/1/actions/0/payload", "\"test.save\""},
        Field{"segment_kind", "/2/kind", "vask.control.segmented"},
        Field{"segment_title_is_the_key", "/2/title", "test.quality.select"},
        Field{"segment_action", "/2/actions/0/name", "select"},
        Field{"segment_operation", "/2/actions/0/operation", "vask.ui.segmented.select"},
        Field{"segment_view_kind", "/2/actions/0/kind", 2},
        Field{"segment_payload_comes_from_arguments", "/2/actions/0/payload", nullptr},
        Field{"segment_param", "/2/actions/0/params",
              json::parse(R"([{"name":"index","type":"Integer","required":true}])")}),
    pagewell::testing::CaseName{});

TEST(TreeJson, KeepsTheKeyOrderOfTheFormat) {
    TestRoot root;
    const Reply reply = carry_out(ListResources{}, root);
    // Uses the raw reply because nlohmann::json sorts the keys of an object, which would lose the
    // order under test.
    const std::string& text = reply.values.at(0);
    // rfind from position 0 can match only at the very start, so this compares a prefix.
    EXPECT_EQ(text.rfind(R"([{"id":"test.root","kind":"test","title":"Test root","actions":[{"name":"refresh",)", 0), 0u)
        << text;
    // The payload's own quotes appear escaped, since it is JSON text stored inside a JSON string.
    EXPECT_NE(text.find(R"("title":"Refresh","kind":1,"operation":"test.operation","payload":"\"refresh\"","params":[]})"),
              std::string::npos)
        << text;
}

TEST(TreeJson, ReplacesBytesThatAreNotUtf8InsteadOfFailing) {
    TestRoot root;
    // \xc3 begins a two-byte UTF-8 sequence but a space follows it, and \xff never occurs in
    // UTF-8. Each becomes U+FFFD, the bytes ef bf bd, and the space between them survives.
    root.item_title = "Caf\xc3 \xff";
    const json tree = listed(root);
    EXPECT_EQ(tree.at(json::json_pointer("/0/children/0/title")), "Caf\xef\xbf\xbd \xef\xbf\xbd");
}

TEST(TreeJson, AnEmptyTreeIsAnEmptyArray) { EXPECT_EQ(tree_json({}), "[]"); }

TEST(ResourceTree, FindsChildResourcesAndNothingElse) {
    TestRoot root;
    // Kept in a local for as long as the pointers from find_resource are used.
    const std::vector<Resource> tree = resource_tree(root);
    ASSERT_NE(find_resource(tree, "test.item.1"), nullptr);
    EXPECT_EQ(find_resource(tree, "test.item.1")->title, "First item");
    EXPECT_NE(find_resource(tree, "vask.control:test.quality.select"), nullptr);
    // The unbound button is on the screen but has no resource, so its key finds nothing.
    EXPECT_EQ(find_resource(tree, "vask.control:test.plain"), nullptr);
    // This is the child's kind and also the beginning of its id; only the whole id may match.
    EXPECT_EQ(find_resource(tree, "test.item"), nullptr);
    EXPECT_EQ(find_resource(tree, ""), nullptr);
}

}  // namespace
}  // namespace vask_ui::actions_bus
