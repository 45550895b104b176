/*
 * Gives typed access to parameter texts and JSON arguments: an absent or unfit argument comes back
 * as a null pointer or an empty optional, not as an exception.
 */
#include "vask_actions/params.hpp"

#include <limits>

namespace vask_actions::params {

std::string_view value_type_name(ValueType type) {
    switch (type) {
        case ValueType::Text: return "Text";
        case ValueType::Integer: return "Integer";
        case ValueType::Number: return "Number";
        case ValueType::Boolean: return "Boolean";
        case ValueType::Object: return "Object";
        case ValueType::Array: return "Array";
        case ValueType::Resource: return "Resource";
        case ValueType::DateTime: return "DateTime";
        case ValueType::Secret: return "Secret";
    }
    return "Unknown";
}

std::string_view ParamText::view() const {
    // The view points into a literal or into the string this object owns; in the second case it is
    // good only while the object lives unchanged.
    if (const auto* literal = std::get_if<std::string_view>(&text_)) return *literal;
    return std::get<std::string>(text_);
}

const nlohmann::json* ActionArgs::get(std::string_view name) const {
    auto found = values_.find(name);
    return found == values_.end() ? nullptr : &*found;
}

std::optional<std::int64_t> ActionArgs::integer(std::string_view name) const {
    const nlohmann::json* value = get(name);
    if (value == nullptr) return std::nullopt;
    // is_number_integer is also true for unsigned values, so these are tested first; otherwise
    // 9223372036854775808 would wrap to a negative number.
    if (value->is_number_unsigned()) {
        auto unsigned_value = value->get<std::uint64_t>();
        if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(unsigned_value);
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    return std::nullopt;
}

}  // namespace vask_actions::params
