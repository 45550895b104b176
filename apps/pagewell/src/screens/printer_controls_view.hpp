#pragma once

// One printer: its state, whether it is the preferred one, its ink and toner, and what can be
// done with it.

#include "screens/buttons.hpp"
#include "surface/records.hpp"

namespace pagewell::screens {

BoxedWidget printer_controls_view(const surface::PrintQueue& queue, const MessageSender& sender);

}  // namespace pagewell::screens
