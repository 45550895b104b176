#pragma once

// SDL's input events in the toolkit's terms. Positions stay in window coordinates, which are
// the layout units the tree is placed in.

#include <SDL.h>

#include <optional>

#include "vask_ui/event/event.hpp"

namespace vask_ui::launch::sdl_input {

// Pointer positions arrive in window units and leave in layout units: divided by the window's
// units per layout unit.
std::optional<event::Event> translate(const SDL_Event& sdl, double pointer_scale = 1.0);
event::Key key_of(SDL_Keycode key);
std::uint16_t modifiers_of(Uint16 sdl_modifiers);
// Control+V or Shift+Insert: the clipboard's text is to be typed into the focused field.
bool is_paste(const event::KeyDown& key);
// The system cursor for one of the widgets' cursor numbers (absent and unknown: the arrow).
SDL_SystemCursor system_cursor(std::uint8_t cursor);

}  // namespace vask_ui::launch::sdl_input
