#pragma once

// The sections of the dashboard: a titled card with a body and its actions, and the tile of one
// printer with its state, its lowest supply and the way into its controls.

#include <string_view>

#include "model/records.hpp"
#include "screens/buttons.hpp"

namespace pagewell::screens {

BoxedWidget dashboard_card(std::string_view title, BoxedWidget body, BoxedWidget actions);

BoxedWidget printer_tile(const model::PrintQueue& queue, const MessageSender& sender);

}  // namespace pagewell::screens
