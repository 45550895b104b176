// The window's loop. Each round it takes the window's events, lets the tree update, carries out
// the calls that came in over the action service, lays the tree out when something asked for
// that and paints only what is owed (see FramePlan); then it sleeps until the next event, a wake
// from a background sender (every channel, shared cell and bus call wakes it, so nothing needs
// polling) or the tree's next deadline or animation frame.

#include <SDL.h>

#include <pthread.h>
#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "vask_ui/launch/focus.hpp"
#include "frame_driver.hpp"
#include "main_scroll.hpp"
#include "vask_ui/launch/layout_report.hpp"
#include "problem_note.hpp"
#include "sdl_input.hpp"
#include "view_state.hpp"
#include "vask_ui/actions_bus/service.hpp"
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
// Posted by the stop signals; the only thing a signal handler may safely do to reach the loop.
sem_t g_stop_posted;

extern "C" void on_stop_signal(int) {
    g_stop.store(true);
    sem_post(&g_stop_posted);
}

// Rounds that a screenshot run takes when no --frames count was given.
constexpr std::uint64_t kScreenshotRounds = 5;
// A scripted run (--frames) counts rounds, so it never sleeps longer than this in one.
constexpr int kScriptedRoundMs = 50;
// Only when SDL has no event number left for the wake (it never runs out in practice) does the
// loop look at its channels this often instead; a round that finds nothing costs next to nothing.
constexpr int kUnwakeableRoundMs = 100;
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
// safe from any thread) and nothing once the window has gone.
struct LoopMailbox {
    std::mutex mutex;
    bool open = true;
    bool wake_pending = false;
    Uint32 wake_event = 0;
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
    sem_init(&g_stop_posted, 0, 0);
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Turns a stop signal into a wake, since the loop may be asleep with nothing else to come.
class StopWatcher {
public:
    explicit StopWatcher(std::shared_ptr<LoopMailbox> mailbox) {
        thread_ = std::thread([this, mailbox = std::move(mailbox)] {
            while (sem_wait(&g_stop_posted) != 0) {
            }
            if (!leaving_.load()) mailbox->wake();
        });
        pthread_setname_np(thread_.native_handle(), "vask-loop-stop");
    }
    ~StopWatcher() {
        leaving_.store(true);
        sem_post(&g_stop_posted);
        thread_.join();
    }
    StopWatcher(const StopWatcher&) = delete;
    StopWatcher& operator=(const StopWatcher&) = delete;

private:
    std::atomic<bool> leaving_{false};
    std::thread thread_;
};

class Loop {
public:
    // `forced_dark` stands for the person's own choice, which outranks the desktop's.
    Loop(Window& window, widget::Widget& root, LoopMailbox& mailbox, actions_bus::Service& actions,
         std::optional<bool> forced_dark)
        : window_(window),
          root_(root),
          mailbox_(mailbox),
          theme_(theme::Theme::light()),
          forced_dark_(forced_dark),
          driver_(root, window, measurer_, theme_) {
        driver_.set_round_hook([&actions, &root] { return actions.pump(root); });
        driver_.set_view_hooks(FrameDriver::ViewHooks{
            .before_update = [this] { view_state_.before_update(root_); },
            .rebuilt = [this] { view_state_.rebuilt(root_); },
            .laid_out = [this] { return laid_out(); },
            .draw_over = [this](paint::Painter& painter, Size size) { note_.draw(painter, theme_, size); },
            .painted = [this] { write_layout_report(); },
        });
        apply_look(portal::DesktopLook{});
    }

    void run(std::optional<std::uint64_t> frames) {
        std::uint64_t rounds = 0;
        bool news = true;
        while (!g_stop.load() && !quit_) {
            if (frames.has_value() && rounds >= *frames) break;
            take_events(news ? std::optional(Clock::now()) : due(longest_sleep_ms(frames.has_value())));
            if (quit_ || g_stop.load()) break;
            sync_scale();
            news = driver_.round(Clock::now());
            carry_out_invocations();
            update_cursor();
            ++rounds;
        }
    }

private:
    // Until when the next round may wait, at most `longest` milliseconds when that is not -1;
    // absent sleeps until an event or a wake.
    std::optional<Clock::time_point> due(int longest) const {
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> at = driver_.wake_at(now);
        if (longest < 0) return at;
        const Clock::time_point limit = now + std::chrono::milliseconds(longest);
        if (!at || *at > limit) at = limit;
        return at;
    }

    // -1: as long as nothing happens.
    int longest_sleep_ms(bool scripted) const {
        if (scripted) return kScriptedRoundMs;
        return mailbox_.wake_event != Uint32(-1) ? -1 : kUnwakeableRoundMs;
    }

    // Takes the waiting events, first sleeping until one comes or the time is reached. SDL
    // counts time on a clock of its own and in whole milliseconds, so a wait that ends before
    // the time by this process's clock goes on sleeping: a deadline is never met early.
    void take_events(std::optional<Clock::time_point> until) {
        SDL_Event e;
        int got = 0;
        while (true) {
            const Clock::time_point now = Clock::now();
            if (until && now >= *until) {
                got = SDL_PollEvent(&e);
                break;
            }
            int ms = -1;
            if (until) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
                ms = static_cast<int>(std::min<decltype(left)>(left, INT_MAX));
            }
            got = SDL_WaitEventTimeout(&e, ms);
            if (got == 1 || g_stop.load()) break;
        }
        while (got == 1) {
            handle(e);
            got = SDL_PollEvent(&e);
        }
        std::optional<portal::DesktopLook> look;
        {
            std::lock_guard lock(mailbox_.mutex);
            look.swap(mailbox_.look);
            if (mailbox_.problem) {
                note_.show(std::move(*mailbox_.problem));
                mailbox_.problem.reset();
                driver_.plan().request_repaint();
            }
        }
        if (look) apply_look(*look);
    }

    void apply_look(const portal::DesktopLook& look) {
        const bool dark = forced_dark_.value_or(look.dark.value_or(false));
        theme_ = dark ? theme::Theme::dark() : theme::Theme::light();
        paint::set_text_scale(look.text_scale.value_or(1.0));
        driver_.plan().request_layout();
    }

    // After a layout: the view state may bring back a scroll offset or reveal a changed status,
    // and the layout report (for tests) is owed once the frame is painted.
    bool laid_out() {
        report_pending_ = report_path_.has_value();
        return view_state_.laid_out(root_);
    }

    void write_layout_report() {
        if (!report_pending_) return;
        const Size size = window_.logical_size();
        layout_report::write(*report_path_, root_,
                             layout_report::Frame{size.width, size.height, window_.pointer_scale(),
                                                  theme_ == theme::Theme::dark()});
        report_pending_ = false;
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
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED: driver_.plan().request_layout(); return;
                    case SDL_WINDOWEVENT_EXPOSED: driver_.plan().request_repaint(); return;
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
        if (const auto* key = std::get_if<event::KeyDown>(&*translated); key && sdl_input::is_paste(*key)) {
            if (std::optional<std::string> text = clipboard_text()) translated = event::TextInput{std::move(*text)};
        }
        dispatch(*translated);
    }

    // The desktop clipboard's text as one line (a field takes no line breaks), if it holds any.
    static std::optional<std::string> clipboard_text() {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* raw = SDL_GetClipboardText();
        if (raw == nullptr) return std::nullopt;
        std::string text(raw);
        SDL_free(raw);
        std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
        if (text.empty()) return std::nullopt;
        return text;
    }

    void dispatch(const event::Event& ev) {
        if (const auto* down = std::get_if<event::PointerDown>(&ev); down && note_.visible()) {
            if (note_.press(measurer_, window_.logical_size(), Point{down->x, down->y})) {
                driver_.plan().request_repaint();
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
            const auto* wheel = std::get_if<event::Scroll>(&ev);
            if (wheel && main_scroll::take_stray_wheel(root_, *wheel)) context.request_layout();
            if (const auto* key = std::get_if<event::KeyDown>(&ev); key && key->key == event::Key::Tab) {
                if (focus::move(root_, (key->modifiers & event::Shift) != 0)) {
                    context.request_layout();  // the focused control may have been scrolled into view
                    context.request_redraw();
                }
            }
        }
        view_state_.note_change();
        if (context.capture_pointer && !captured_) captured_ = SDL_CaptureMouse(SDL_TRUE) == 0;
        FramePlan& plan = driver_.plan();
        if (context.relayout) plan.request_layout();
        if (context.redraw) plan.request_repaint();
        for (const Rect& area : context.damage) plan.add_damage(area);
    }

    void set_window_focused(bool focused) {
        environment_.window_focused = focused;
        root_.set_interaction_environment(environment_);
        driver_.plan().request_repaint();
    }

    // The widgets hear of a new drawing scale before the layout that follows it.
    void sync_scale() {
        const double scale = window_.scale();
        if (scale == environment_.scale_factor) return;
        environment_.scale_factor = scale;
        root_.set_interaction_environment(environment_);
        driver_.plan().request_layout();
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
    FrameDriver driver_;
    widget::InteractionEnvironment environment_;
    view_state::Keeper view_state_;
    ProblemNote note_;
    std::optional<std::string> report_path_ = layout_report::target_from_environment();
    bool report_pending_ = false;
    Point pointer_{};
    bool pointer_inside_ = false;
    bool captured_ = false;
    bool quit_ = false;
};

// Ends the process without a window to run, the way the program itself ends: static state is
// left alone under the threads that may still run (the desktop look's watcher).
[[noreturn]] void leave(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

void run_or_exit(const LaunchSpec& spec) { run_or_exit(spec, process_arguments()); }

void run_or_exit(const LaunchSpec& spec, std::span<const std::string> arguments) {
    const std::expected<LoopOptions, std::string> parsed = parse_loop_options(arguments, spec.scene_names);
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, parsed.error().c_str());
        leave(2);
    }
    if (parsed->help) {
        std::fputs(help_text(program_invocation_short_name, spec.scene_names).c_str(), stdout);
        leave(0);
    }
    LoopOptions options = *parsed;
    if (options.screenshot && !options.frames) options.frames = kScreenshotRounds;
    LaunchContext context{options.scene};
    const WindowSize size = options.window_size ? *options.window_size
                            : spec.window_size_for_scene != nullptr ? spec.window_size_for_scene(context)
                                                                    : WindowSize{1280, 800};
    g_stop.store(false);
    install_stop_signals();
    // With no session bus, the display library would start one of its own through X11 that
    // outlives the window; an address that names no bus keeps it from trying.
    const std::optional<std::string> session_bus = actions_bus::session_bus_address();
    if (!session_bus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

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
        leave(1);
    }

    {
        std::lock_guard lock(mailbox->mutex);
        mailbox->wake_event = SDL_RegisterEvents(1);
    }
    if (mailbox->wake_event != Uint32(-1)) {
        wake::install_loop_waker([mailbox] { mailbox->wake(); });
    }
    // Only the window's thread may hand text to the desktop's clipboard; the root copies from its
    // update, on this thread, and learns at once whether the desktop took it.
    text_selection::install_clipboard([window_thread = std::this_thread::get_id()](std::string text) {
        return std::this_thread::get_id() == window_thread && SDL_SetClipboardText(text.c_str()) == 0;
    });
    portal::install_problem_reporter([mailbox](const std::string& words) { mailbox->report(words); });
    SDL_StartTextInput();
    StopWatcher stop_watcher(mailbox);

    widget::BoxedWidget root = build_root(spec, context);
    bool shot_failed = false;
    if (root) {
        // Calls from other processes reach the tree only through the loop's rounds.
        actions_bus::Service actions(spec.application_id, session_bus);
        Loop loop(*window, *root, *mailbox, actions, options.dark);
        loop.run(options.frames);
        if (options.screenshot && !window->write_png(*options.screenshot)) {
            std::fprintf(stderr, "The screenshot could not be written to %s\n", options.screenshot->c_str());
            shot_failed = true;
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
    // A scripted run that did not leave its picture did not do what it was asked.
    if (shot_failed) leave(1);
}

}  // namespace vask_ui::launch
