#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vask_actions::action {

// What an action hands the program: the payload's type (the action's operation type) and the
// payload bytes, JSON text.
struct EncodedAction {
    std::string type_id;
    std::vector<std::uint8_t> payload;

    std::string payload_text() const { return std::string(payload.begin(), payload.end()); }
    bool operator==(const EncodedAction&) const = default;
};

}  // namespace vask_actions::action
