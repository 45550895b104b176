#pragma once

// The toolkit's one-line text entry: its text, a caret and a selection, and the editing keys
// every desktop field knows. Positions are byte offsets that always fall between characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "vask_ui/event/event.hpp"
#include "vask_ui/widget/records.hpp"

namespace vask_ui::widget::text_input {

struct TextInput {
    std::string text;
    bool focused = false;
    bool capturing = false;
    bool state = false;  // a press or selection in progress
    InteractionEnvironment environment{};
    std::size_t caret = 0;   // where typing goes
    std::size_t anchor = 0;  // the selection's other end; the caret itself while nothing is selected

    bool has_selection() const { return caret != anchor; }
    // The selected bytes as [first, last).
    std::pair<std::size_t, std::size_t> selection() const;
    std::string_view selected_text() const;

    // New text, with the caret after it and nothing selected.
    void set_text(std::string value);
    void select_all();
    // Typed or pasted text takes the selection's place.
    void insert(std::string_view typed);
    // Removes the selection, or else the character before (after) the caret.
    void erase_backward();
    void erase_forward();
    // The editing keys: Left, Right, Home and End (with Shift they extend the selection),
    // Backspace, Delete and Control+A. False for any other key, which is left to the owner.
    bool handle_key(const event::KeyDown& key);

private:
    void move_caret(std::size_t to, bool extend);
    void remove(std::size_t first, std::size_t last);
};

}  // namespace vask_ui::widget::text_input
