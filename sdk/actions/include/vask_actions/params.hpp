#pragma once

// Parameters of an action and the arguments of one invocation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace vask_actions::params {

enum class ValueType : std::uint8_t { Text, Integer, Number, Boolean, Object, Array, Resource, DateTime, Secret };

// The variant's name, as the debug form of the failures shows it.
std::string_view value_type_name(ValueType type);

// A text that is either a literal living for the whole program (kept by reference, also in
// copies) or an owned text (copied with the record).
class ParamText {
public:
    ParamText() : text_(std::string_view{}) {}
    static ParamText fixed(std::string_view literal) { return ParamText(literal); }
    static ParamText owned(std::string text) { return ParamText(std::move(text)); }

    std::string_view view() const;
    bool is_fixed() const { return std::holds_alternative<std::string_view>(text_); }
    bool operator==(const ParamText& other) const { return view() == other.view(); }

private:
    explicit ParamText(std::string_view literal) : text_(literal) {}
    explicit ParamText(std::string text) : text_(std::move(text)) {}
    std::variant<std::string_view, std::string> text_;
};

struct ParamSpec {
    ParamText name;
    ParamText description;
    ValueType value_type = ValueType::Text;
    std::vector<ParamText> allowed;
    std::optional<nlohmann::json> default_value;
    bool repeated = false;
    bool required = false;
};

// The named arguments of one invocation, as a JSON object.
class ActionArgs {
public:
    ActionArgs() : values_(nlohmann::json::object()) {}
    // Anything other than an object counts as no arguments at all.
    explicit ActionArgs(nlohmann::json values)
        : values_(values.is_object() ? std::move(values) : nlohmann::json::object()) {}

    // The argument as a signed 64-bit integer; nothing when it is missing, not an integer, or
    // an unsigned number beyond the signed range.
    std::optional<std::int64_t> integer(std::string_view name) const;
    const nlohmann::json* get(std::string_view name) const;
    const nlohmann::json& values() const { return values_; }

private:
    nlohmann::json values_;
};

}  // namespace vask_actions::params
