#pragma once

// The print queue: one card per document the print service reports, with its state, its
// printer, its progress and what can be done with it.

#include <optional>
#include <string>

#include "model/records.hpp"
#include "screens/buttons.hpp"

namespace pagewell::screens {

// At most this many documents are shown, the first of the list.
inline constexpr std::size_t kQueueJobLimit = 24;

// Whether a document in this state can be tried again: it needs attention, was canceled or
// could not print. The job's resource offers "retry" by the same rule.
bool job_offers_retry(hostops::printing::JobState state);

// The queue screen's word for a job's state.
std::string queue_state_label(hostops::printing::JobState state);

BoxedWidget queue_view(const model::DeviceSnapshot& snapshot, const MessageSender& sender,
                       const std::optional<std::string>& pending_cancel, const std::optional<model::Notice>& notice);

}  // namespace pagewell::screens
