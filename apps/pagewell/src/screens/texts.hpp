#pragma once

// The three text styles of every screen.

#include <string_view>

#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

using vask_ui::widget::BoxedWidget;

BoxedWidget body_text(std::string_view text);
BoxedWidget secondary_text(std::string_view text);
BoxedWidget heading_text(std::string_view text, float size);

}  // namespace pagewell::screens
