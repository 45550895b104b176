#pragma once

#include <cstdint>

namespace vask_actions::contract {

// How careful the platform must be before it runs an action for someone.
enum class RiskLevel : std::uint8_t { Low, Medium, High };

}  // namespace vask_actions::contract
