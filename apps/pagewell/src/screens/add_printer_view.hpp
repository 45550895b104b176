#pragma once

// The search for driverless printers nearby and what it found.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "screens/buttons.hpp"

namespace pagewell::screens {

// The outcome of a search: the printers found, or a failure whose text is never shown.
using DiscoveryResult = std::expected<std::vector<model::DiscoveredPrinter>, std::string>;

// `result` is absent while the search runs.
BoxedWidget add_printer_view(const std::optional<DiscoveryResult>& result, const MessageSender& sender);

}  // namespace pagewell::screens
