#include "window.hpp"

#include <cstdlib>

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
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  window_flags);
    if (w->window_ == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    if (!offscreen) w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
    if (w->renderer_ == nullptr) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (w->renderer_ == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, int(320 * w->desktop_scale_), int(240 * w->desktop_scale_));
    return w;
}

Window::~Window() {
    for (SDL_Cursor* cursor : cursors_) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
    }
    if (frame_ != nullptr) cairo_surface_destroy(frame_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

Size Window::logical_size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Size{double(w) / desktop_scale_, double(h) / desktop_scale_};
}

double Window::scale() const {
    int w = 0;
    int h = 0;
    int dw = 0;
    int dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0 || w <= 0 || dw <= 0) return desktop_scale_;
    return double(dw) / double(w) * desktop_scale_;
}

bool Window::ensure_frame(int width, int height) {
    if (frame_ != nullptr && frame_width_ == width && frame_height_ == height) return true;
    if (frame_ != nullptr) cairo_surface_destroy(frame_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    frame_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(frame_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(frame_);
        frame_ = nullptr;
        return false;
    }
    // Cairo's native-endian ARGB words are SDL's packed ARGB8888.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    frame_width_ = width;
    frame_height_ = height;
    drawn_ = false;
    return true;
}

void Window::draw_frame(const paint::Color& background, const std::function<void(paint::CairoPainter&)>& step) {
    int dw = 0;
    int dh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0 || dw <= 0 || dh <= 0) return;
    if (!ensure_frame(dw, dh)) return;
    cairo_t* cr = cairo_create(frame_);
    cairo_set_source_rgba(cr, background.r, background.g, background.b, 1.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const double s = scale();
    cairo_scale(cr, s, s);
    {
        paint::CairoPainter painter(cr);
        step(painter);
    }
    cairo_destroy(cr);
    cairo_surface_flush(frame_);
    drawn_ = true;
    if (texture_ != nullptr) {
        SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(frame_), cairo_image_surface_get_stride(frame_));
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
}

bool Window::write_png(const std::string& path) const {
    if (frame_ == nullptr || !drawn_) return false;
    return cairo_surface_write_to_png(frame_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void Window::set_cursor(std::uint8_t cursor) {
    const std::uint8_t index = cursor < cursors_.size() ? cursor : 0;
    if (index == shown_cursor_ && cursors_[index] != nullptr) return;
    if (cursors_[index] == nullptr) cursors_[index] = SDL_CreateSystemCursor(sdl_input::system_cursor(index));
    if (cursors_[index] != nullptr) SDL_SetCursor(cursors_[index]);
    shown_cursor_ = index;
}

}  // namespace vask_ui::launch
