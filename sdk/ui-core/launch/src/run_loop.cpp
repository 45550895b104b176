// The window's loop. Each round it takes the window's events (sleeping until one comes, a
// background sender wakes it, or a short interval passes, since the root polls its channels in
// update), lets the root update, lays the tree out again when something may have moved, and
// draws a frame when something changed.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <mutex>

#include "focus.hpp"
#include "layout_report.hpp"
#include "problem_note.hpp"
#include "sdl_input.hpp"
#include "view_state.hpp"
#include "vask_ui/launch/launch_spec.hpp"
#include "vask_ui/paint/cairo_painter.hpp"
#include "vask_ui/paint/text_scale.hpp"
#include "vask_ui/portal/clipboard.hpp"
#include "vask_ui/portal/desktop_look.hpp"
#include "vask_ui/portal/pick.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/wake/wake.hpp"
#include "window.hpp"

namespace vask_ui::launch {
namespace {

std::atomic<bool> g_stop{false};

extern "C" void on_stop_signal(int) { g_stop.store(true); }

// Rounds that a screenshot run takes when no --frames count was given.
constexpr std::uint64_t kScreenshotRounds = 5;
// How long the start waits for the desktop's look before it opens the window without it.
constexpr int kLookWaitMs = 1500;

// Device pixels per layout unit that the desktop asks for: GDK_SCALE as the desktops set it for
// their programs, else the desktop's own scaling setting.
double desktop_scale(const portal::DesktopLook& look) {
    if (const char* env = std::getenv("GDK_SCALE"); env != nullptr) {
        const int k = std::atoi(env);
        if (k >= 1 && k <= 4) return double(k);
    }
    return look.scale.value_or(1.0);
}

// Reached from background threads: pushes one wake event at a time into SDL's queue (which is
// safe from any thread) and nothing once the window has gone. Copied text waits here for the
// loop, since only the window's thread may hand it to the desktop's clipboard.
struct LoopMailbox {
    std::mutex mutex;
    bool open = true;
    bool wake_pending = false;
    Uint32 wake_event = 0;
    std::optional<std::string> copied;
    std::optional<portal::DesktopLook> look;  // a change of the desktop's look not yet applied
    std::optional<std::string> problem;       // words for the person about a missing desktop service

    void wake() {
        std::lock_guard lock(mutex);
        // Before the loop has its event type there is nothing to push; the loop reads the mailbox
        // on its first round anyway.
        if (!open || wake_pending || wake_event == 0) return;
        SDL_Event e{};
        e.type = wake_event;
        if (SDL_PushEvent(&e) == 1) wake_pending = true;
    }
    void set_look(const portal::DesktopLook& changed) {
        {
            std::lock_guard lock(mutex);
            look = changed;
        }
        wake();
    }
    void report(const std::string& words) {
        {
            std::lock_guard lock(mutex);
            problem = words;
        }
        wake();
    }
    void copy(std::string text) {
        {
            std::lock_guard lock(mutex);
            copied = std::move(text);
        }
        wake();
    }
};

widget::BoxedWidget build_root(const LaunchSpec& spec, const LaunchContext& context) {
    if (context.scene_name.has_value() && spec.scene_for_name != nullptr) {
        SceneAnswer answer;
        return std::move(spec.scene_for_name(answer, context).root);
    }
    if (spec.default_root != nullptr) return spec.default_root();
    return nullptr;
}

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

class Loop {
public:
    // `forced_dark` stands for the person's own choice, which outranks the desktop's.
    Loop(Window& window, widget::Widget& root, LoopMailbox& mailbox, std::optional<bool> forced_dark)
        : window_(window), root_(root), mailbox_(mailbox), theme_(theme::Theme::light()), forced_dark_(forced_dark) {
        apply_look(portal::DesktopLook{});
    }

    void run(std::optional<std::uint64_t> frames) {
        std::uint64_t rounds = 0;
        bool first = true;
        while (!g_stop.load() && !quit_) {
            if (frames.has_value() && rounds >= *frames) break;
            take_events(first ? 0 : wait_interval());
            first = false;
            if (quit_) break;
            view_state_.before_update(root_);
            if (root_.update()) relayout_ = true;
            if (root_.take_structure_dirty()) {
                view_state_.rebuilt(root_);
                relayout_ = true;
            }
            if (root_.is_layout_dirty()) relayout_ = true;
            if (relayout_) lay_out();
            if (redraw_ || root_.needs_redraw()) draw();
            carry_out_invocations();
            update_cursor();
            ++rounds;
        }
    }

private:
    int wait_interval() const {
        if (root_.needs_animation_frame() || root_.needs_idle_sync()) return 16;
        return 250;
    }

    void take_events(int wait_ms) {
        SDL_Event e;
        int got = wait_ms > 0 ? SDL_WaitEventTimeout(&e, wait_ms) : SDL_PollEvent(&e);
        while (got == 1) {
            handle(e);
            got = SDL_PollEvent(&e);
        }
        std::optional<std::string> copied;
        std::optional<portal::DesktopLook> look;
        {
            std::lock_guard lock(mailbox_.mutex);
            copied.swap(mailbox_.copied);
            look.swap(mailbox_.look);
            if (mailbox_.problem) {
                note_.show(std::move(*mailbox_.problem));
                mailbox_.problem.reset();
                redraw_ = true;
            }
        }
        if (copied) SDL_SetClipboardText(copied->c_str());
        if (look) apply_look(*look);
    }

    void apply_look(const portal::DesktopLook& look) {
        const bool dark = forced_dark_.value_or(look.dark.value_or(false));
        theme_ = dark ? theme::Theme::dark() : theme::Theme::light();
        paint::set_text_scale(look.text_scale.value_or(1.0));
        relayout_ = true;
        redraw_ = true;
    }

    void handle(const SDL_Event& e) {
        if (e.type == mailbox_.wake_event) {
            std::lock_guard lock(mailbox_.mutex);
            mailbox_.wake_pending = false;
            return;
        }
        switch (e.type) {
            case SDL_QUIT: quit_ = true; return;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: quit_ = true; return;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED: relayout_ = true; return;
                    case SDL_WINDOWEVENT_EXPOSED: redraw_ = true; return;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: set_window_focused(true); return;
                    case SDL_WINDOWEVENT_FOCUS_LOST: set_window_focused(false); return;
                    case SDL_WINDOWEVENT_LEAVE:
                        environment_.pointer.reset();
                        root_.set_interaction_environment(environment_);
                        pointer_inside_ = false;
                        break;
                    default: return;
                }
                break;
            case SDL_MOUSEMOTION:
                pointer_ = Point{e.motion.x / window_.pointer_scale(), e.motion.y / window_.pointer_scale()};
                pointer_inside_ = true;
                environment_.pointer = pointer_;
                root_.set_interaction_environment(environment_);
                break;
            case SDL_MOUSEBUTTONUP:
                if (captured_) {
                    SDL_CaptureMouse(SDL_FALSE);
                    captured_ = false;
                }
                break;
            default: break;
        }
        std::optional<event::Event> translated = sdl_input::translate(e, window_.pointer_scale());
        if (!translated) return;
        dispatch(*translated);
    }

    void dispatch(const event::Event& ev) {
        if (const auto* down = std::get_if<event::PointerDown>(&ev); down && note_.visible()) {
            if (note_.press(measurer_, window_.logical_size(), Point{down->x, down->y})) {
                redraw_ = true;
                return;
            }
        }
        event::EventContext context;
        // Positions were turned into layout units on the way in, so they need no further scaling.
        context.scale = 1.0;
        const std::vector<widget::Widget*> focused_before = focus::focused(root_);
        root_.handle_event(ev, context);
        if (context.focus_taken) focus::keep_only_new(focused_before, root_);
        if (!context.handled) {
            if (const auto* key = std::get_if<event::KeyDown>(&ev); key && key->key == event::Key::Tab) {
                if (focus::move(root_, (key->modifiers & event::Shift) != 0)) {
                    context.request_layout();  // the focused control may have been scrolled into view
                    context.request_redraw();
                }
            }
        }
        view_state_.note_change();
        if (context.capture_pointer && !captured_) captured_ = SDL_CaptureMouse(SDL_TRUE) == 0;
        if (context.relayout) relayout_ = true;
        if (context.redraw) redraw_ = true;
    }

    void set_window_focused(bool focused) {
        environment_.window_focused = focused;
        root_.set_interaction_environment(environment_);
        redraw_ = true;
    }

    void lay_out() {
        const Size size = window_.logical_size();
        const double scale = window_.scale();
        if (scale != environment_.scale_factor) {
            environment_.scale_factor = scale;
            root_.set_interaction_environment(environment_);
        }
        const Rect area{0, 0, size.width, size.height};
        const widget::LayoutContext context{&measurer_, size};
        root_.apply_layout(area, context);
        if (view_state_.laid_out(root_)) root_.apply_layout(area, context);
        relayout_ = false;
        redraw_ = true;
        report_pending_ = report_path_.has_value();
    }

    void draw() {
        const Size size = window_.logical_size();
        const double scale = window_.scale();
        window_.draw_frame(theme_.background, [&](paint::CairoPainter& painter) {
            const widget::DrawContext context{Rect{0, 0, size.width, size.height}};
            root_.draw_with_presence(painter, theme_, scale, 1.0, context);
            root_.draw_overlay(painter, theme_, scale, 1.0, context);
            note_.draw(painter, theme_, size);
        });
        root_.mark_drawn();
        redraw_ = false;
        if (report_pending_) {
            layout_report::write(*report_path_, root_,
                                 layout_report::Frame{size.width, size.height, window_.pointer_scale(),
                                                      theme_ == theme::Theme::dark()});
            report_pending_ = false;
        }
    }

    // Presses meant for the platform's action system; this toolkit has none to hand them to, and
    // the program's own controls act through their press handlers.
    void carry_out_invocations() {
        for (int i = 0; i < 64; ++i) {
            if (!root_.take_control_invocation()) break;
        }
    }

    void update_cursor() {
        if (!pointer_inside_ || window_.is_headless()) return;
        const std::uint8_t cursor = root_.cursor_icon_at(pointer_.x, pointer_.y);
        window_.set_cursor(cursor == widget::kAbsentByte ? widget::cursor::Default : cursor);
    }

    Window& window_;
    widget::Widget& root_;
    LoopMailbox& mailbox_;
    theme::Theme theme_;
    std::optional<bool> forced_dark_;
    paint::PangoMeasurer measurer_;
    widget::InteractionEnvironment environment_;
    view_state::Keeper view_state_;
    ProblemNote note_;
    Point pointer_{};
    bool pointer_inside_ = false;
    bool captured_ = false;
    bool relayout_ = true;
    bool redraw_ = true;
    std::optional<std::string> report_path_ = layout_report::target_from_environment();
    bool report_pending_ = false;
    bool quit_ = false;
};

}  // namespace

void run_or_exit(const LaunchSpec& spec) {
    LoopOptions options = parse_loop_options(process_arguments());
    if (options.screenshot && !options.frames) options.frames = kScreenshotRounds;
    LaunchContext context{options.scene};
    const WindowSize size = options.window_size ? *options.window_size
                            : spec.window_size_for_scene != nullptr ? spec.window_size_for_scene(context)
                                                                    : WindowSize{1280, 800};
    install_stop_signals();

    // The desktop's look is asked for before the window opens: its scale sets the window's size,
    // and the first frame should already be light or dark as the desktop prefers.
    auto mailbox = std::make_shared<LoopMailbox>();
    auto look_watcher = std::make_unique<portal::DesktopLookWatcher>(
        [mailbox](const portal::DesktopLook& look) { mailbox->set_look(look); });
    const portal::DesktopLook start_look =
        look_watcher->wait_for_start(std::chrono::milliseconds(kLookWaitMs)).value_or(portal::DesktopLook{});

    const WindowFlags flags{spec.flags[0] != 0, spec.flags[2] != 0};
    // Scripted runs (a frame count) may go on without a display; a person's start needs one.
    const bool headless = options.frames.has_value();
    std::string error;
    std::unique_ptr<Window> window =
        Window::open("Pagewell", size, flags, headless, desktop_scale(start_look), error);
    if (!window) {
        std::fprintf(stderr, "The window could not be opened: %s\n", error.c_str());
        return;
    }

    {
        std::lock_guard lock(mailbox->mutex);
        mailbox->wake_event = SDL_RegisterEvents(1);
    }
    if (mailbox->wake_event != Uint32(-1)) {
        wake::install_loop_waker([mailbox] { mailbox->wake(); });
    }
    text_selection::install_clipboard([mailbox](std::string text) { mailbox->copy(std::move(text)); });
    portal::install_problem_reporter([mailbox](const std::string& words) { mailbox->report(words); });
    SDL_StartTextInput();

    widget::BoxedWidget root = build_root(spec, context);
    if (root) {
        Loop loop(*window, *root, *mailbox, options.dark);
        loop.run(options.frames);
        if (options.screenshot && !window->write_png(*options.screenshot)) {
            std::fprintf(stderr, "The screenshot could not be written to %s\n", options.screenshot->c_str());
        }
    }
    // Widgets are dropped before the waker they may still reach through their channels.
    root.reset();
    look_watcher.reset();
    wake::remove_loop_waker();
    text_selection::install_clipboard(nullptr);
    portal::install_problem_reporter(nullptr);
    {
        std::lock_guard lock(mailbox->mutex);
        mailbox->open = false;
    }
    window.reset();
}

}  // namespace vask_ui::launch
