#pragma once

// Calls come from any process of the same user, so their texts are outside input. These checks
// run on the bus thread before anything parses a text, so an oversized or absurdly nested text
// costs no more than one pass over at most its first 64 KiB.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vask_ui/actions_bus/request.hpp"

namespace vask_ui::actions_bus {

inline constexpr std::size_t kMaxTextBytes = 64 * 1024;
inline constexpr std::size_t kMaxJsonDepth = 32;

// Why the text is refused, naming it as `what` ("the payload"); absent when it is within the
// size limit.
std::optional<std::string> check_size(std::string_view what, std::string_view text);

// Why the text is refused when its arrays and objects nest deeper than kMaxJsonDepth; brackets
// inside JSON strings do not count. The text need not be JSON: whatever reads it later says so.
std::optional<std::string> check_depth(std::string_view what, std::string_view text);

// Both checks for every text of the call; absent when the call may go on to the UI thread.
std::optional<std::string> check_request(const Request& request);

}  // namespace vask_ui::actions_bus
