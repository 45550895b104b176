/*
 * Turns one SDL event at a time into at most one toolkit event, without keeping state between
 * calls. The translation brings pointer positions to layout units and leans on the small mapping
 * functions for buttons, keys and modifiers; an event it has no counterpart for gives an empty
 * result. The paste test works on the translated key event, so it must run after the translation,
 * and the cursor mapping goes the other way, from the toolkit to SDL.
 */
#include "sdl_input.hpp"

#include "vask_ui/widget/records.hpp"

namespace vask_ui::launch::sdl_input {
namespace {

event::PointerButton button_of(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return event::PointerButton::Left;
        case SDL_BUTTON_MIDDLE: return event::PointerButton::Middle;
        case SDL_BUTTON_RIGHT: return event::PointerButton::Right;
        default: return event::PointerButton::None;
    }
}

}  // namespace

// Works on keycodes, which follow the keyboard layout, not on physical key positions. A and V are
// the letters told apart here; other letters come out as Other, and their characters arrive
// through text input events.
event::Key key_of(SDL_Keycode key) {
    switch (key) {
        case SDLK_TAB: return event::Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return event::Key::Enter;
        case SDLK_SPACE: return event::Key::Space;
        case SDLK_ESCAPE: return event::Key::Escape;
        case SDLK_BACKSPACE: return event::Key::Backspace;
        case SDLK_DELETE: return event::Key::Delete;
        case SDLK_LEFT: return event::Key::Left;
        case SDLK_RIGHT: return event::Key::Right;
        case SDLK_UP: return event::Key::Up;
        case SDLK_DOWN: return event::Key::Down;
        case SDLK_HOME: return event::Key::Home;
        case SDLK_END: return event::Key::End;
        case SDLK_PAGEUP: return event::Key::PageUp;
        case SDLK_PAGEDOWN: return event::Key::PageDown;
        case SDLK_a: return event::Key::A;
        case SDLK_v: return event::Key::V;
        case SDLK_INSERT: return event::Key::Insert;
        default: return event::Key::Other;
    }
}

// Each SDL mask covers the left and the right key, so either one sets the bit. Lock states such as
// Caps Lock are dropped.
std::uint16_t modifiers_of(Uint16 sdl) {
    std::uint16_t m = 0;
    if (sdl & KMOD_SHIFT) m |= event::Shift;
    if (sdl & KMOD_CTRL) m |= event::Control;
    if (sdl & KMOD_ALT) m |= event::Alt;
    if (sdl & KMOD_GUI) m |= event::Super;
    return m;
}

std::optional<event::Event> translate(const SDL_Event& sdl, double pointer_scale) {
    // A zero, negative or NaN scale counts as 1, so the divisions below stay finite. With a scale
    // of 1.5, a pointer at window x 300 lands at layout x 200.
    const double k = pointer_scale > 0.0 ? pointer_scale : 1.0;
    switch (sdl.type) {
        case SDL_MOUSEMOTION:
            return event::PointerMove{sdl.motion.x / k, sdl.motion.y / k};
        case SDL_MOUSEBUTTONDOWN:
            return event::PointerDown{sdl.button.x / k, sdl.button.y / k, button_of(sdl.button.button),
                                      int(sdl.button.clicks)};
        case SDL_MOUSEBUTTONUP:
            return event::PointerUp{sdl.button.x / k, sdl.button.y / k, button_of(sdl.button.button)};
        case SDL_MOUSEWHEEL: {
            // Wheel steps count away from the user; the tree scrolls content down for positive steps.
            double dx = sdl.wheel.preciseX;
            double dy = -sdl.wheel.preciseY;
            if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            int x = 0;
            int y = 0;
            // The position comes from SDL's current mouse state, in window units, so it is divided
            // by k like the other pointer positions. The wheel steps are not lengths and stay
            // unscaled.
            SDL_GetMouseState(&x, &y);
            return event::Scroll{x / k, y / k, dx, dy};
        }
        case SDL_KEYDOWN:
            // The repeat flag is not looked at, so a key held down gives a further KeyDown for
            // each repeat SDL sends.
            return event::KeyDown{key_of(sdl.key.keysym.sym), modifiers_of(sdl.key.keysym.mod)};
        case SDL_KEYUP:
            return event::KeyUp{key_of(sdl.key.keysym.sym), modifiers_of(sdl.key.keysym.mod)};
        case SDL_TEXTINPUT:
            // The text is copied out because the characters lie inside the SDL event, which the
            // caller may reuse.
            return event::TextInput{std::string(sdl.text.text)};
        case SDL_WINDOWEVENT:
            if (sdl.window.event == SDL_WINDOWEVENT_LEAVE) return event::PointerLeave{};
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

bool is_paste(const event::KeyDown& key) {
    // The held modifiers must match exactly: Control+Shift+V leaves two bits set, equals neither
    // combination and is no paste.
    const std::uint16_t held = key.modifiers & (event::Shift | event::Control | event::Alt | event::Super);
    return (key.key == event::Key::V && held == event::Control) || (key.key == event::Key::Insert && held == event::Shift);
}

SDL_SystemCursor system_cursor(std::uint8_t cursor) {
    switch (cursor) {
        case widget::cursor::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case widget::cursor::Move: return SDL_SYSTEM_CURSOR_SIZEALL;
        case widget::cursor::Pointer: return SDL_SYSTEM_CURSOR_HAND;
        case widget::cursor::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
        case widget::cursor::ResizeVertical: return SDL_SYSTEM_CURSOR_SIZENS;
        case widget::cursor::ResizeHorizontal: return SDL_SYSTEM_CURSOR_SIZEWE;
        case widget::cursor::ResizeDiagonalDown: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case widget::cursor::Text: return SDL_SYSTEM_CURSOR_IBEAM;
        case widget::cursor::ResizeDiagonalUp: return SDL_SYSTEM_CURSOR_SIZENESW;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

}  // namespace vask_ui::launch::sdl_input
