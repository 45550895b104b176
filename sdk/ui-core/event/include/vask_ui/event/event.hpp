#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "vask_ui/geometry.hpp"

namespace vask_ui::event {

enum class PointerButton : std::uint8_t { None, Left, Middle, Right };

enum class Key : std::uint8_t {
    Other,
    Tab,
    Enter,
    Space,
    Escape,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    // The letters and the key that the editing chords use (select all, paste).
    A,
    V,
    Insert,
};

enum Modifier : std::uint16_t { Shift = 1, Control = 2, Alt = 4, Super = 8 };

struct PointerMove { double x = 0; double y = 0; };
struct PointerDown { double x = 0; double y = 0; PointerButton button = PointerButton::Left; int clicks = 1; };
struct PointerUp { double x = 0; double y = 0; PointerButton button = PointerButton::Left; };
struct PointerLeave {};
struct Scroll { double x = 0; double y = 0; double dx = 0; double dy = 0; };
struct KeyDown { Key key = Key::Other; std::uint16_t modifiers = 0; };
struct KeyUp { Key key = Key::Other; std::uint16_t modifiers = 0; };
struct TextInput { std::string text; };

using Event = std::variant<PointerMove, PointerDown, PointerUp, PointerLeave, Scroll, KeyDown, KeyUp, TextInput>;

// What a widget asks of the loop while it handles an event.
struct EventContext {
    bool handled = false;          // stop offering the event to other widgets
    bool redraw = false;           // something visible changed
    bool relayout = false;         // a size may have changed
    bool capture_pointer = false;  // keep receiving pointer events while the button is held
    bool focus_taken = false;      // this widget took the keyboard focus
    double scale = 1.0;            // device pixels per layout unit for the event's coordinates

    void consume() { handled = true; }
    // Areas that changed, when a widget knows that only they did; `redraw` repaints everything.
    std::vector<Rect> damage;

    void request_redraw() { redraw = true; }
    // Only this area changed (the toolkit repaints a little around it for edges and rings).
    void request_redraw(const Rect& area) { damage.push_back(area); }
    void request_layout() { relayout = true; redraw = true; }
};

}  // namespace vask_ui::event
