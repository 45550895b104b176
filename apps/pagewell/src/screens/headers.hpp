#pragma once

// The two heads of a screen: the program's own on the welcome and loading screens, and the
// one with a way back on every sub-screen.

#include <string_view>

#include "screens/buttons.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

inline constexpr float kScreenTitleSize = 28.0f;

// The back button to the dashboard over the screen's title and subtitle.
BoxedWidget page_header(std::string_view title, std::string_view subtitle, const MessageSender& sender);

// The program's name with a subtitle, and the two buttons that lead to adding a printer and
// printing a document.
BoxedWidget app_header(std::string_view subtitle);

}  // namespace pagewell::screens
