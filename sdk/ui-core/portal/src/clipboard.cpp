/*
 * Sends copied text to an installed sink and remembers the last text that sink accepted, all in
 * one process-wide state behind a mutex.
 */
#include <mutex>

#include "vask_ui/portal/clipboard.hpp"

namespace vask_ui::text_selection {
namespace {

struct Clipboard {
    std::mutex mutex;
    std::function<bool(std::string)> sink;
    std::string last;
};

Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

}  // namespace

bool clipboard_copy(std::string_view text) {
    std::function<bool(std::string)> sink;
    {
        // The sink is copied out and called unlocked, so it may call back into these functions
        // without deadlock.
        std::lock_guard lock(clipboard().mutex);
        sink = clipboard().sink;
    }
    // A refused copy returns here and leaves the earlier remembered text in place.
    if (!sink || !sink(std::string(text))) return false;
    std::lock_guard lock(clipboard().mutex);
    clipboard().last = std::string(text);
    return true;
}

void install_clipboard(std::function<bool(std::string)> sink) {
    std::lock_guard lock(clipboard().mutex);
    clipboard().sink = std::move(sink);
}

std::string last_copied_text() {
    std::lock_guard lock(clipboard().mutex);
    return clipboard().last;
}

}  // namespace vask_ui::text_selection
