#pragma once

#include <string_view>

namespace vask_ui::widget {

// Stops the program for a broken invariant of its own making: the fixed message, then the
// failure's debug form, on standard error.
[[noreturn]] void stop_program(std::string_view message, std::string_view detail);

}  // namespace vask_ui::widget
