#pragma once

// The program's small builders over the toolkit's constructors.

#include <string>
#include <string_view>

#include "vask_ui/widget/card.hpp"

namespace vask_ui::widget {

card::Card surface_card(const std::string& title, BoxedWidget action, BoxedWidget body);
card::Card surface_card(std::string_view title, BoxedWidget action, BoxedWidget body);
card::Card surface_card(std::string&& title, BoxedWidget body);
card::Card surface_card(std::string_view title, BoxedWidget body);

}  // namespace vask_ui::widget
