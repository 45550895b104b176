#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vask_ui::text_selection {

// Puts the text on the desktop clipboard. False when it did not get there: the clipboard refused
// it, or there is no clipboard at all (no window has installed one).
[[nodiscard]] bool clipboard_copy(std::string_view text);

// Where copied text goes, answering whether it got there: the window layer installs the
// desktop's clipboard; tests record. nullptr leaves no clipboard.
void install_clipboard(std::function<bool(std::string)> sink);
// The last text copied in this process (what a paste inside the window gets).
std::string last_copied_text();

}  // namespace vask_ui::text_selection
