#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vask_ui::text_selection {

// Puts the text on the desktop clipboard. The outcome is not reported.
void clipboard_copy(std::string_view text);

// Where copied text goes: the window layer installs the desktop's clipboard; tests record.
void install_clipboard(std::function<void(std::string)> sink);
// The last text copied in this process (what a paste inside the window gets).
std::string last_copied_text();

}  // namespace vask_ui::text_selection
