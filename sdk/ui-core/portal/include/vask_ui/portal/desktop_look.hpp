#pragma once

// The desktop's look as its settings portal tells it: light or dark, how large text should be, and
// how many device pixels a layout unit takes.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vask_ui::portal {

struct DesktopLook {
    std::optional<bool> dark;          // absent: the desktop has no preference
    std::optional<double> text_scale;  // absent: the desktop's default size
    std::optional<double> scale;       // whole device pixels per layout unit; absent: unknown
    bool operator==(const DesktopLook&) const = default;
};

// One setting as the portal names it, turned into the look; false when it is not one of ours or
// its value is out of range.
bool apply_setting(DesktopLook& look, std::string_view name_space, std::string_view key, double value);

// Reads the look at start and follows its changes, on a thread of its own. The callback runs on
// that thread: first with the look read at start (empty when no portal answers), then with each
// change the portal announces.
class DesktopLookWatcher {
public:
    explicit DesktopLookWatcher(std::function<void(const DesktopLook&)> changed);
    ~DesktopLookWatcher();
    DesktopLookWatcher(const DesktopLookWatcher&) = delete;
    DesktopLookWatcher& operator=(const DesktopLookWatcher&) = delete;

    // Waits up to the time for the look read at start; absent when it has not come.
    std::optional<DesktopLook> wait_for_start(std::chrono::milliseconds limit);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vask_ui::portal
