#pragma once

// The banners above a screen's content: the notice of a finished request, and the card that
// says which device information could not be checked.

#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "screens/buttons.hpp"

namespace pagewell::screens {

// A success or failure banner with the notice's title and body; the user can dismiss it.
BoxedWidget banner_view(const model::Notice& notice);

// Absent for an empty list, so that a screen leaves no trace of it.
std::optional<BoxedWidget> service_problem_banner(const std::vector<std::string>& areas, const MessageSender& sender);

}  // namespace pagewell::screens
