#pragma once

// Reading one operation of the platform's action system: its execution kind, its operation id
// and its payload, a JSON string holding an operation name, or a name, a NUL and an argument.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "surface/model_names.hpp"

namespace pagewell::surface {

// The message the operation asks for; absent when the operation is not ours; the failure text
// when it is ours but cannot be carried out. A failure applies nothing.
std::expected<std::optional<SurfaceMessage>, std::string> operation_message(std::uint8_t kind,
                                                                            std::string_view operation,
                                                                            std::string_view payload);

}  // namespace pagewell::surface
