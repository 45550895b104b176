#pragma once

// One printer: its state, whether it is the preferred one, its ink and toner, and what can be
// done with it.

#include "model/records.hpp"
#include "screens/buttons.hpp"

namespace pagewell::screens {

// Whether the printer's one pause-or-resume control resumes it. A queue that refuses documents is
// as good as paused to the person in front of it; and a paused queue may still take documents,
// since the print service pauses printing without refusing them.
bool printer_offers_resume(const model::PrintQueue& queue);

BoxedWidget printer_controls_view(const model::PrintQueue& queue, const MessageSender& sender);

}  // namespace pagewell::screens
