#pragma once

// The print history: the finished documents that the print service retains, each of which
// can be printed again.

#include <cstdint>
#include <optional>
#include <string>

#include "model/records.hpp"
#include "screens/buttons.hpp"

namespace pagewell::screens {

// At most this many finished documents are shown, the first of the list.
inline constexpr std::size_t kHistoryJobLimit = 50;

// The history's word for how a finished job ended.
std::string history_outcome_label(hostops::printing::JobState state);
// "1 page", "{} pages", or "Page count unavailable".
std::string history_page_text(std::optional<std::uint32_t> pages_total);

BoxedWidget history_view(const model::DeviceSnapshot& snapshot, const MessageSender& sender);

}  // namespace pagewell::screens
