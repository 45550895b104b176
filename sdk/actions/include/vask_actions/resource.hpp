#pragma once

// What the platform's action system can address in a window: resources, their actions, the
// parameters of those actions, and the bindings that tie a control to one action.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "vask_actions/action.hpp"
#include "vask_actions/contract.hpp"
#include "vask_actions/errors.hpp"
#include "vask_actions/params.hpp"

namespace vask_actions::resource {

// 1 runs a command; 2 opens a view or changes only what is on screen. Other values are kept
// as given; every value other than 2 is treated like 1.
enum class ExecutionKind : std::uint8_t { Command = 1, View = 2 };

using Encoder = std::function<action::EncodedAction(const params::ActionArgs&)>;
using SharedEncoder = std::shared_ptr<const Encoder>;
using RiskAssessor = std::function<contract::RiskLevel(const params::ActionArgs&)>;

// The registry's settings of an action. The program leaves everything at its defaults except
// the codes, which follow from the execution kind.
struct SettingsBlock {
    struct FirstChoice { bool operator==(const FirstChoice&) const = default; };
    struct SecondChoice { bool operator==(const SecondChoice&) const = default; };
    struct PlainData { std::string data; bool operator==(const PlainData&) const = default; };
    struct JsonWithByte {
        nlohmann::json value;
        std::uint8_t byte = 0;
        bool operator==(const JsonWithByte&) const = default;
    };

    std::optional<std::pair<std::string, std::string>> scope;
    std::variant<FirstChoice, SecondChoice, std::string> confirmation;
    std::variant<FirstChoice, PlainData, JsonWithByte> availability;
    std::variant<FirstChoice, nlohmann::json, std::string, SecondChoice> result;
    std::vector<std::string> tags;
    std::array<std::uint8_t, 5> codes{};

    // The defaults with the codes of the kind: 0, 2, 0, 1, 3 for every kind but 2; 0, 0, 0, 0, 1 for 2.
    static SettingsBlock for_kind(ExecutionKind kind);
    bool operator==(const SettingsBlock&) const = default;
};

// The input of an action whose arguments come from its parameters.
struct DerivedInput {
    std::string description;
    std::string schema;  // the parameters as a compact JSON schema
    std::shared_ptr<const std::function<action::EncodedAction(std::string_view)>> from_text;
    std::uint8_t parameter_count = 0;
};

using ActionInput = std::variant<action::EncodedAction, DerivedInput>;

struct ActionSpec {
    std::string name;
    std::string title;
    std::optional<std::string> summary;  // never set by the program
    bool destructive = false;            // never set by the program
    ExecutionKind execution_kind = ExecutionKind::Command;
    std::optional<std::string> operation_type;
    SettingsBlock settings;
    ActionInput input;
    std::vector<params::ParamSpec> params;
    SharedEncoder encode;  // shared by every copy of the action
    std::optional<std::shared_ptr<const RiskAssessor>> risk;

    // The encoder's answer for these arguments; an action without an encoder encodes to an
    // empty payload of its operation type.
    action::EncodedAction encode_args(const params::ActionArgs& args) const;
};

struct ResourceLabels {
    std::optional<std::string> first;
    std::optional<std::string> second;
    std::optional<std::string> third;
    bool operator==(const ResourceLabels&) const = default;
};

struct ResourceEntry {
    struct Group {
        std::string first;
        std::string second;
        std::string third;
        bool operator==(const Group&) const = default;
    };
    std::string first;
    std::string second;
    std::optional<std::string> third;
    std::string fourth;
    std::optional<Group> group;
    bool operator==(const ResourceEntry&) const = default;
};

struct Resource {
    std::string id;
    std::string kind;
    std::string title;
    std::optional<ResourceLabels> labels;
    std::vector<Resource> children;
    std::vector<ActionSpec> actions;
    std::vector<ResourceEntry> entries;

    Resource() = default;
    Resource(std::string id, std::string_view kind, std::string title)
        : id(std::move(id)), kind(kind), title(std::move(title)) {}

    // The resource with the action appended to its actions.
    Resource with_action(ActionSpec action) &&;
    Resource with_action(ActionSpec action) const&;

    // The first action of that name, compared byte for byte.
    const ActionSpec* find_action(std::string_view name) const;
};

// Ties a control to one action of its resource. A binding with a mapper turns the control's
// value (an unsigned index) into the payload object; a nullary binding has none.
struct ActionBinding {
    std::string resource_id;
    std::string action_name;
    ActionSpec action;
    std::shared_ptr<const std::function<nlohmann::json(std::uint64_t)>> mapper;
    bool available = true;  // the platform may withdraw the action for a while

    // A binding of the nullary action of that name; it fails when the resource has no such
    // action, or the action wants arguments that a nullary binding cannot give.
    static std::expected<ActionBinding, BindingError> unit_for(const Resource& resource, std::string_view action_name);
};

// The derived input of an action with these parameters and this encoder.
DerivedInput derive_input(const std::vector<params::ParamSpec>& params, const SharedEncoder& encoder,
                          std::string description);

// The encoded action with its type id set to the operation type, whatever the encoder put there.
action::EncodedAction enforce_operation_type(action::EncodedAction encoded, std::string_view operation_type);

}  // namespace vask_actions::resource
