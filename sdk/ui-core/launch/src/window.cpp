#include "window.hpp"

#include <cstdlib>
#include <string_view>

#include "sdl_input.hpp"

namespace vask_ui::launch {
namespace {

bool start_video(bool headless, bool& used_offscreen, std::string& error) {
    // The toolkit handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    used_offscreen = false;
    const bool driver_chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string_view name = driver != nullptr ? driver : "";
        used_offscreen = name == "offscreen" || name == "dummy";
        // SDL falls back to an invisible driver by itself; a person's start must not end up
        // in a window that nobody can see.
        if (!used_offscreen || headless || driver_chosen) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display is available";
        return false;
    }
    error = SDL_GetError();
    if (!headless || driver_chosen) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error += std::string("; offscreen: ") + SDL_GetError();
        return false;
    }
    used_offscreen = true;
    return true;
}

}  // namespace

std::unique_ptr<Window> Window::open(const std::string& title, WindowSize size, WindowFlags flags, bool headless,
                                     double desktop_scale, std::string& error) {
    bool offscreen = false;
    if (!start_video(headless, offscreen, error)) return nullptr;
    std::unique_ptr<Window> w(new Window);
    w->headless_ = offscreen;
    w->desktop_scale_ = desktop_scale >= 1.0 && desktop_scale <= 4.0 ? desktop_scale : 1.0;
    Uint32 window_flags = SDL_WINDOW_ALLOW_HIGHDPI | (offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (flags.resizable) window_flags |= SDL_WINDOW_RESIZABLE;
    if (!flags.decorated) window_flags |= SDL_WINDOW_BORDERLESS;
    const double k = w->desktop_scale_;
    const int width = int((size.width > 0 && size.width * k < 16384 ? size.width : 1280) * k);
    const int height = int((size.height > 0 && size.height * k < 16384 ? size.height : 800) * k);
    w->window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      window_flags));
    if (w->window_ == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // Frames go to the display through the window's own pixel buffer: a changed rectangle is
    // sent as it is. On X11 that buffer is shared memory with the display server; SDL would
    // otherwise put a GL texture behind it, which without a GPU (a virtual display) costs a
    // software GL pass over the whole window for every frame. Other systems keep SDL's choice.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(w->window_.get()) == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_.get(), int(320 * w->desktop_scale_), int(240 * w->desktop_scale_));
    return w;
}

Size Window::logical_size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    return Size{double(w) / desktop_scale_, double(h) / desktop_scale_};
}

double Window::scale() const {
    // The frame is painted at the size of the window's pixel buffer, so that decides the scale.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    const SDL_Surface* pixels = SDL_GetWindowSurface(window_.get());
    if (pixels == nullptr || w <= 0 || pixels->w <= 0) return desktop_scale_;
    return double(pixels->w) / double(w) * desktop_scale_;
}

void Window::show(const paint::Color& background, const Repaint& repaint, const paint::FrameSurface::Step& step) {
    // The buffer is SDL's; it is made anew when the window's size changes.
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    if (target == nullptr || target->w <= 0 || target->h <= 0) return;
    if (!frame_.resize(target->w, target->h)) return;
    std::optional<std::span<const Rect>> areas;
    if (!repaint.whole) areas = std::span<const Rect>(repaint.areas);
    paint::PixelBox changed = frame_.repaint(background, scale(), areas, step);
    // A buffer that is new to us holds nothing of the picture yet.
    if (target != shown_on_ || target->w != shown_width_ || target->h != shown_height_) {
        changed = paint::PixelBox{0, 0, frame_.width(), frame_.height()};
        shown_on_ = target;
        shown_width_ = target->w;
        shown_height_ = target->h;
    }
    if (changed.empty()) return;
    const int stride = cairo_image_surface_get_stride(frame_.surface());
    const unsigned char* from = cairo_image_surface_get_data(frame_.surface()) + changed.y * stride + changed.x * 4;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto* to = static_cast<unsigned char*>(target->pixels) + changed.y * target->pitch +
               changed.x * target->format->BytesPerPixel;
    // Cairo's native-endian ARGB words are SDL's packed ARGB8888.
    SDL_ConvertPixels(changed.width, changed.height, SDL_PIXELFORMAT_ARGB8888, from, stride, target->format->format, to,
                      target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    const SDL_Rect box{changed.x, changed.y, changed.width, changed.height};
    SDL_UpdateWindowSurfaceRects(window_.get(), &box, 1);
}

bool Window::write_png(const std::string& path) const {
    if (!frame_.holds_picture()) return false;
    return cairo_surface_write_to_png(frame_.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void Window::set_cursor(std::uint8_t cursor) {
    const std::uint8_t index = cursor < cursors_.size() ? cursor : 0;
    if (index == shown_cursor_ && cursors_[index] != nullptr) return;
    if (cursors_[index] == nullptr) cursors_[index].reset(SDL_CreateSystemCursor(sdl_input::system_cursor(index)));
    if (cursors_[index] != nullptr) SDL_SetCursor(cursors_[index].get());
    shown_cursor_ = index;
}

}  // namespace vask_ui::launch
