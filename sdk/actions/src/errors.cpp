/*
 * Turns the argument, binding and payload error variants into one-line debug text that names the
 * alternative held and its fields. Each debug_string overload visits its variant with one lambda
 * per alternative; a binding error that wraps an argument error calls the argument overload for
 * the inner part. Texts from the error go through quoted, so a quote or line break inside one
 * cannot blur where a field ends.
 */
#include "vask_actions/errors.hpp"

#include <nlohmann/json.hpp>

namespace vask_actions {
namespace {

// Texts in the debug form are quoted and escaped the way JSON strings are.
std::string quoted(const std::string& text) {
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw while an error is being described. Non-ASCII text stays as it is, since ensure_ascii
    // is false.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string debug_json(const JsonError& error) {
    return "Error { id: " + std::to_string(error.id) + ", message: " + quoted(error.message) + " }";
}

// Inherits the call operators of the lambdas it is built from, so std::visit picks by the
// alternative's type. An alternative that no lambda accepts fails to compile.
template <class... Ts>
struct Overloaded : Ts... { using Ts::operator()...; };

}  // namespace

std::string debug_string(const ArgumentError& error) {
    using namespace argument_error;
    return std::visit(
        Overloaded{
            [](const Missing& e) { return "Missing { name: " + quoted(e.name) + " }"; },
            [](const Unknown& e) { return "Unknown { name: " + quoted(e.name) + " }"; },
            [](const WrongType& e) {
                return "WrongType { name: " + quoted(e.name) + ", expected: " +
                       std::string(params::value_type_name(e.expected)) + ", got: " +
                       std::string(params::value_type_name(e.got)) + " }";
            },
            [](const NotAllowed& e) {
                std::string allowed;
                // Even an empty item adds its two quotes, so allowed is empty only before the
                // first item and no separator goes astray.
                for (const std::string& item : e.allowed) allowed += (allowed.empty() ? "" : ", ") + quoted(item);
                return "NotAllowed { name: " + quoted(e.name) + ", value: " + quoted(e.value) + ", allowed: [" +
                       allowed + "] }";
            },
            [](const Unrepresentable& e) { return "Unrepresentable { name: " + quoted(e.name) + " }"; },
            [](const Constraint& e) {
                return "Constraint { name: " + quoted(e.name) + ", reason: " + quoted(e.reason) + " }";
            },
        },
        error);
}

std::string debug_string(const BindingError& error) {
    using namespace binding_error;
    return std::visit(Overloaded{
                          [](const ActionNotExported& e) {
                              return "ActionNotExported { resource: " + quoted(e.resource) +
                                     ", action: " + quoted(e.action) + " }";
                          },
                          [](const InvalidArguments& e) { return "InvalidArguments(" + debug_string(e.error) + ")"; },
                      },
                      error);
}

std::string debug_string(const PayloadError& error) {
    using namespace payload_error;
    return std::visit(
        Overloaded{
            [](const DocumentStore& e) {
                return "DocumentStore(Error { message: " + quoted(e.error.message) + " })";
            },
            [](const UnknownType& e) { return "UnknownType(" + quoted(e.type_id) + ")"; },
            [](const Decode& e) {
                return "Decode { type_id: " + quoted(e.type_id) + ", source: " + debug_json(e.source) + " }";
            },
            [](const Encode& e) { return "Encode(" + debug_json(e.error) + ")"; },
            [](const Refused& e) { return "Refused(" + quoted(e.reason) + ")"; },
        },
        error);
}

}  // namespace vask_actions
