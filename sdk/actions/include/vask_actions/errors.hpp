/*
 * Describes failures as plain values grouped in three variants, one each for arguments, bindings
 * and payloads. They nest: an ArgumentError travels whole inside a BindingError, and JSON and
 * document store errors inside a PayloadError, so the original cause stays readable at the outer
 * level. Every struct owns its strings and compares by value, which lets a failure outlive the
 * call that produced it and be checked with ==.
 */
#pragma once

// The registry's failures. Each has a debug form: variant and field names, as the program's
// stop messages print them.

#include <string>
#include <variant>
#include <vector>

#include "vask_actions/params.hpp"

namespace vask_actions {

// A JSON reader's or writer's failure, kept as a value.
struct JsonError {
    int id = 0;
    std::string message;
    bool operator==(const JsonError&) const = default;
};

// A failure of the platform's shared-document store.
struct DocumentStoreError {
    std::string message;
    bool operator==(const DocumentStoreError&) const = default;
};

namespace argument_error {
struct Missing { std::string name; bool operator==(const Missing&) const = default; };
struct Unknown { std::string name; bool operator==(const Unknown&) const = default; };
// Holds the two kinds only, not the offending value.
struct WrongType {
    std::string name;
    params::ValueType expected;
    params::ValueType got;
    bool operator==(const WrongType&) const = default;
};
// The permitted texts are copied in as strings, so the failure does not depend on the parameter's
// specification staying alive.
struct NotAllowed {
    std::string name;
    std::string value;
    std::vector<std::string> allowed;
    bool operator==(const NotAllowed&) const = default;
};
struct Unrepresentable { std::string name; bool operator==(const Unrepresentable&) const = default; };
struct Constraint {
    std::string name;
    std::string reason;
    bool operator==(const Constraint&) const = default;
};
}  // namespace argument_error

using ArgumentError = std::variant<argument_error::Missing, argument_error::Unknown, argument_error::WrongType,
                                   argument_error::NotAllowed, argument_error::Unrepresentable,
                                   argument_error::Constraint>;

namespace binding_error {
// Both names are kept, since an action name means something only within its resource.
struct ActionNotExported {
    std::string resource;
    std::string action;
    bool operator==(const ActionNotExported&) const = default;
};
struct InvalidArguments {
    ArgumentError error;
    bool operator==(const InvalidArguments&) const = default;
};
}  // namespace binding_error

using BindingError = std::variant<binding_error::ActionNotExported, binding_error::InvalidArguments>;

namespace payload_error {
struct DocumentStore { DocumentStoreError error; bool operator==(const DocumentStore&) const = default; };
struct UnknownType { std::string type_id; bool operator==(const UnknownType&) const = default; };
// Decoding names the payload type along with the JSON failure, while Encode below carries the
// failure alone.
struct Decode {
    std::string type_id;
    JsonError source;
    bool operator==(const Decode&) const = default;
};
struct Encode { JsonError error; bool operator==(const Encode&) const = default; };
struct Refused { std::string reason; bool operator==(const Refused&) const = default; };
}  // namespace payload_error

using PayloadError = std::variant<payload_error::DocumentStore, payload_error::UnknownType, payload_error::Decode,
                                  payload_error::Encode, payload_error::Refused>;

// Field names are part of the printed form, so renaming a member such as source or error, or
// adding an alternative to a variant, calls for a matching change in these functions.
std::string debug_string(const ArgumentError& error);
std::string debug_string(const BindingError& error);
std::string debug_string(const PayloadError& error);

}  // namespace vask_actions
