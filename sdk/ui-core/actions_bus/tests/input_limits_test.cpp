/*
 * Checks check_request against a table in which each row holds a request and either the exact
 * refusal text or nothing when the request must be accepted. Two limits are tried from both sides:
 * the length of a text in bytes, and how deeply the JSON in a payload or an arguments text is
 * nested. No widget tree is needed, because the check is given the request alone.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string>

#include "pagewell/testing/case_name.hpp"
#include "vask_ui/actions_bus/input_limits.hpp"

namespace vask_ui::actions_bus {
namespace {

// nested(2) is [[]]. The text is twice as long as it is deep, so a depth of 30'000'000 makes the
// 60000000 bytes named in the refusal by size.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A JSON string literal of exactly `bytes` bytes.
std::string json_string_of(std::size_t bytes) {
    std::string text(bytes, 'a');
    // The quotes replace the first and last letter instead of being added, which keeps the length
    // exact. A closed literal needs bytes to be at least 2.
    text.front() = text.back() = '"';
    return text;
}

// This helper and the next fix every part except the text under test, so a refusal can only be
// about that text.
InvokeOperation operation_with(std::string payload) { return InvokeOperation{1, "test.operation", std::move(payload)}; }
Invoke invoke_with(std::string arguments) { return Invoke{"test.root", "refresh", std::move(arguments)}; }

struct LimitCase {
    const char* name;
    Request request;
    std::optional<std::string> refusal;  // absent: accepted
};

// Shows a row by its name in test listings.
void PrintTo(const LimitCase& row, std::ostream* out) { *out << row.name; }

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, RefuseOnlyWhatIsOverTheLimits) {
    const std::optional<std::string> refusal = check_request(GetParam().request);
    // Comparing the optionals covers both directions: an accepted request must give no text, and a
    // refused one must match word for word.
    EXPECT_EQ(refusal, GetParam().refusal);
}

// 66560 is 65 * 1024 and the limit 65536 is 64 * 1024. The start of the sentence, which names the
// text at fault, is added by each row.
const std::string kTooLong = " is too long: 66560 bytes, at most 65536 are accepted";
const std::string kTooDeep = " is nested too deeply: more than 32 levels of arrays and objects";

// Depth counts the levels open at one time: three nested(20) in a row reach 20 and pass, while 20
// arrays and 13 objects left open reach 33. In an_escaped_backslash_does_end_it the string closes
// right after the escaped backslash, so the 32 brackets behind it count on top of the outer array
// and make 33.
INSTANTIATE_TEST_SUITE_P(
    Cases, Limits,
    ::testing::Values(
        LimitCase{"payload_of_exactly_64_KiB", operation_with(json_string_of(65536)), std::nullopt},
        LimitCase{"payload_one_byte_over", operation_with(json_string_of(65537)),
                  "the payload is too long: 65537 bytes, at most 65536 are accepted"},
        LimitCase{"payload_of_65_KiB", operation_with(json_string_of(66560)), "the payload" + kTooLong},
        LimitCase{"arguments_of_65_KiB", invoke_with(json_string_of(66560)), "the arguments text" + kTooLong},
        LimitCase{"resource_id_of_65_KiB", Invoke{std::string(66560, 'r'), "refresh", ""}, "the resource id" + kTooLong},
        LimitCase{"action_name_of_65_KiB", Invoke{"test.root", std::string(66560, 'a'), ""}, "the action name" + kTooLong},
        LimitCase{"operation_id_of_65_KiB", InvokeOperation{1, std::string(66560, 'o'), "\"refresh\""},
                  "the operation id" + kTooLong},
        LimitCase{"payload_32_deep", operation_with(nested(32)), std::nullopt},
        LimitCase{"payload_33_deep", operation_with(nested(33)), "the payload" + kTooDeep},
        LimitCase{"objects_count_like_arrays", operation_with(std::string(20, '[') + std::string(13, '{')),
                  "the payload" + kTooDeep},
        LimitCase{"arguments_33_deep", invoke_with(R"({"a":)" + nested(32) + "}"), "the arguments text" + kTooDeep},
        LimitCase{"closed_levels_do_not_add_up", operation_with(nested(20) + nested(20) + nested(20)), std::nullopt},
        LimitCase{"brackets_in_a_string_do_not_count", operation_with(json_string_of(100).replace(1, 98, 98, '[')), std::nullopt},
        LimitCase{"an_escaped_quote_does_not_end_the_string",
                  operation_with("\"\\\"" + std::string(100, '[') + "\""), std::nullopt},
        LimitCase{"an_escaped_backslash_does_end_it", operation_with("[\"\\\\\"" + nested(32) + "]"),
                  "the payload" + kTooDeep},
        LimitCase{"sixty_megabytes_of_nesting_is_refused_by_its_size", operation_with(nested(30'000'000)),
                  "the payload is too long: 60000000 bytes, at most 65536 are accepted"},
        LimitCase{"text_that_is_not_json_is_left_to_its_reader", operation_with("not json at all"), std::nullopt},
        LimitCase{"ids_are_not_read_as_json", Invoke{std::string(40, '['), "refresh", ""}, std::nullopt},
        LimitCase{"listing_takes_no_texts", ListResources{}, std::nullopt}),
    pagewell::testing::CaseName{});

}  // namespace
}  // namespace vask_ui::actions_bus
