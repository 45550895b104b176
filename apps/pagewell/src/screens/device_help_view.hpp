#pragma once

// Plain-language checks of every printer and of the scanners.

#include <string>
#include <string_view>

#include "model/records.hpp"
#include "screens/buttons.hpp"

namespace pagewell::screens {

// At most this many condition keywords are read per printer, and this many supplies looked at.
inline constexpr std::size_t kHelpConditionLimit = 3;
inline constexpr std::size_t kHelpSupplyLimit = 6;

// One sentence of advice for a condition keyword that the print service reports.
std::string condition_advice(std::string_view keyword);

BoxedWidget device_help_view(const model::DeviceSnapshot& snapshot, const MessageSender& sender);

}  // namespace pagewell::screens
