#pragma once

// Shared pieces that every screen is assembled from. Each is a pure function of its arguments
// and returns a freshly built widget.

#include <string>
#include <string_view>

#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

using vask_ui::widget::BoxedWidget;

inline constexpr double button_min_height = 44.0;

// A button that is addressable by the platform's action system but does nothing when pressed.
BoxedWidget inert_button(std::string_view key, std::string_view label);

BoxedWidget body_text(std::string_view text);
BoxedWidget secondary_text(std::string_view text);
BoxedWidget heading_text(std::string_view text, float size);

// An empty box of the given height: every vertical space between stacked pieces.
BoxedWidget gap(float height);

// The head of the welcome and loading screens: the program's name with a subtitle, and the two
// buttons that lead to adding a printer and printing a document.
BoxedWidget app_header(std::string_view subtitle);

}  // namespace pagewell::screens
