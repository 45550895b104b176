/*
 * Edits a UTF-8 string through a caret and an anchor, which are byte offsets with the selection
 * lying between them. insert and both erase methods work out a byte range and pass it to remove,
 * which leaves caret and anchor together at the cut. handle_key turns movement and deletion keys
 * into these calls and returns false for a key it does not take.
 */
#include "vask_ui/widget/text_input.hpp"

#include <algorithm>

namespace vask_ui::widget::text_input {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 masks to 0x80 and matches, while the
// letter A, 0x41, masks to 0x40.
bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Steps back over a whole character, so an edit cannot split one: in "aé", three bytes long,
// offset 3 leads to 1.
std::size_t previous_boundary(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    std::size_t i = at - 1;
    while (i > 0 && continues_character(text[i])) --i;
    return i;
}

std::size_t next_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    std::size_t i = at + 1;
    while (i < text.size() && continues_character(text[i])) ++i;
    return i;
}

}  // namespace

// Orders the two ends and clamps them to the text, so first never exceeds last: caret 2 and anchor
// 9 in a five-byte text give {2, 5}.
std::pair<std::size_t, std::size_t> TextInput::selection() const {
    const std::size_t end = text.size();
    return {std::min({caret, anchor, end}), std::min(std::max(caret, anchor), end)};
}

std::string_view TextInput::selected_text() const {
    const auto [first, last] = selection();
    return std::string_view(text).substr(first, last - first);
}

void TextInput::set_text(std::string value) {
    text = std::move(value);
    caret = anchor = text.size();
}

void TextInput::select_all() {
    anchor = 0;
    caret = text.size();
}

void TextInput::remove(std::size_t first, std::size_t last) {
    text.erase(first, last - first);
    caret = anchor = first;
}

// Replaces the selection, or inserts at the caret when it is empty. The view must not point into
// this object's own text, as selected_text does, because remove changes that text first.
void TextInput::insert(std::string_view typed) {
    const auto [first, last] = selection();
    remove(first, last);
    text.insert(first, typed);
    caret = anchor = first + typed.size();
}

void TextInput::erase_backward() {
    const auto [first, last] = selection();
    if (first != last) return remove(first, last);
    // At the start of the text both ends are 0, so nothing is removed.
    remove(previous_boundary(text, first), first);
}

void TextInput::erase_forward() {
    const auto [first, last] = selection();
    if (first != last) return remove(first, last);
    remove(first, next_boundary(text, first));
}

void TextInput::move_caret(std::size_t to, bool extend) {
    caret = std::min(to, text.size());
    if (!extend) anchor = caret;
}

bool TextInput::handle_key(const event::KeyDown& key) {
    const bool extend = (key.modifiers & event::Shift) != 0;
    const auto [first, last] = selection();
    switch (key.key) {
        case event::Key::A:
            if ((key.modifiers & event::Control) == 0) return false;
            select_all();
            return true;
        // Without Shift, an arrow collapses a selection to its own side.
        case event::Key::Left:
            move_caret(has_selection() && !extend ? first : previous_boundary(text, caret), extend);
            return true;
        case event::Key::Right:
            move_caret(has_selection() && !extend ? last : next_boundary(text, caret), extend);
            return true;
        // Home and End go to the ends of the whole text, not of a line.
        case event::Key::Home: move_caret(0, extend); return true;
        case event::Key::End: move_caret(text.size(), extend); return true;
        case event::Key::Backspace: erase_backward(); return true;
        case event::Key::Delete: erase_forward(); return true;
        default: return false;
    }
}

}  // namespace vask_ui::widget::text_input
