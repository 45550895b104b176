#pragma once

// The program's one window: an SDL window whose frames are drawn with Cairo into an image in
// device pixels and shown through the window's pixel buffer, only the changed part each time.

#include <SDL.h>
#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frame_driver.hpp"
#include "handles/owned.hpp"
#include "vask_ui/geometry.hpp"
#include "vask_ui/launch/launch_spec.hpp"
#include "vask_ui/paint/frame_surface.hpp"

namespace vask_ui::launch {

struct WindowFlags {
    bool resizable = true;
    bool decorated = true;
};

class Window final : public FrameTarget {
public:
    // Starts SDL's video and opens the window. When no display can be reached and headless is
    // allowed (scripted runs), the window opens on SDL's offscreen driver instead. Null and a
    // message when neither works; SDL is shut down again then.
    // The desktop scale makes every layout unit that many window units (on displays whose window
    // units are device pixels): the window opens that much larger and layout sees it unscaled.
    static std::unique_ptr<Window> open(const std::string& title, WindowSize size, WindowFlags flags, bool headless,
                                        double desktop_scale, std::string& error);
    ~Window() override = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window's size in layout units (the coordinates its events carry).
    Size logical_size() const override;
    // Device pixels per layout unit.
    double scale() const override;
    // Window units (the coordinates of pointer events) per layout unit.
    double pointer_scale() const { return desktop_scale_; }
    bool is_headless() const { return headless_; }

    // Paints the frame's areas (all of it when whole, or when the frame has just been made)
    // and shows it; only the changed pixels travel to the display.
    void show(const paint::Color& background, const Repaint& repaint, const paint::FrameSurface::Step& step) override;
    // The last drawn frame as PNG; false when nothing was drawn or the file cannot be written.
    bool write_png(const std::string& path) const;
    void set_cursor(std::uint8_t cursor);

private:
    Window() = default;

    // Ends SDL once everything below has gone: members go in the reverse of their order here.
    struct VideoStarted {
        VideoStarted() = default;
        VideoStarted(const VideoStarted&) = delete;
        VideoStarted& operator=(const VideoStarted&) = delete;
        ~VideoStarted() {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_Quit();
        }
    };

    VideoStarted video_;
    handles::Owned<SDL_Window, SDL_DestroyWindow> window_;
    paint::FrameSurface frame_;
    const SDL_Surface* shown_on_ = nullptr;  // the buffer the picture was last sent through
    int shown_width_ = 0;
    int shown_height_ = 0;
    bool headless_ = false;
    double desktop_scale_ = 1.0;
    std::array<handles::Owned<SDL_Cursor, SDL_FreeCursor>, 10> cursors_{};
    std::uint8_t shown_cursor_ = 0;
};

}  // namespace vask_ui::launch
