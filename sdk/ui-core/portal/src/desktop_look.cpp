/*
 * Follows the desktop's light or dark preference, text size and pixel scale through the settings
 * portal. A watcher owns one thread, which subscribes to changes, reads the three settings,
 * announces them as the starting look, and then runs a main loop. Each later signal is applied to
 * a copy of the current look and announced whole. Both ways in pass through apply_setting, so
 * values read at start and values that change later meet the same checks. The shared state is
 * guarded by a mutex, and the callback is called outside it.
 */
#include "vask_ui/portal/desktop_look.hpp"

#include <gio/gio.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "handles/gobject_ptr.hpp"
#include "handles/main_context.hpp"
#include "session_bus.hpp"

namespace vask_ui::portal {
namespace {

constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kInterface = "org.gnome.desktop.interface";
// A portal that is still starting its back end may take a while; a look that comes later than
// this is applied when it comes.
constexpr int kReadTimeoutMs = 3000;

// The portal wraps values in one or two variants depending on its age.
handles::GVariantPtr unwrap(handles::GVariantPtr value) {
    // Peels until a plain value is left, so a number wrapped twice and one wrapped once both come
    // out as the number. The inner value holds its own reference, so releasing the wrapper does
    // not harm it.
    while (value != nullptr && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT)) {
        value.reset(g_variant_get_variant(value.get()));
    }
    return value;
}

// Settings arrive as different number types, and are brought to double so that apply_setting needs
// only one form. A string or any other type gives nothing and is passed over.
std::optional<double> number_of(GVariant* value) {
    if (value == nullptr) return std::nullopt;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return double(g_variant_get_uint32(value));
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) return double(g_variant_get_int32(value));
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) return g_variant_get_double(value);
    return std::nullopt;
}

// A failed read leaves its field absent and does not stop the next one. Each call may wait for the
// full timeout, so the three reads in run can hold back the starting look for about 9 seconds.
void read_one(GDBusConnection* bus, const char* name_space, const char* key, DesktopLook& look) {
    const handles::GVariantPtr reply(g_dbus_connection_call_sync(
        bus, session_bus::kPortalName, session_bus::kPortalPath, kSettingsInterface, "Read",
        g_variant_new("(ss)", name_space, key), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kReadTimeoutMs, nullptr,
        nullptr));
    if (reply == nullptr) return;  // no portal, or it does not know the setting
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    const handles::GVariantPtr setting = unwrap(handles::GVariantPtr(value));
    if (std::optional<double> number = number_of(setting.get())) apply_setting(look, name_space, key, *number);
}

}  // namespace

// When this returns false the look is unchanged, so callers can skip the announcement. True means
// that the setting was accepted, even if its value is the same as before.
bool apply_setting(DesktopLook& look, std::string_view name_space, std::string_view key, double value) {
    if (!std::isfinite(value)) return false;
    if (name_space == kAppearance && key == "color-scheme") {
        // 1 prefers dark, 2 prefers light, 0 (or anything else) no preference.
        if (value == 1.0) {
            look.dark = true;
        } else if (value == 2.0) {
            look.dark = false;
        } else {
            look.dark.reset();
        }
        return true;
    }
    if (name_space == kInterface && key == "text-scaling-factor") {
        // An out-of-range size is refused and the earlier one stays, unlike an unknown colour
        // scheme, which clears the preference.
        if (value < 0.5 || value > 3.0) return false;
        look.text_scale = value;
        return true;
    }
    if (name_space == kInterface && key == "scaling-factor") {
        // 0 lets the display decide.
        if (value == 0.0) {
            look.scale.reset();
            return true;
        }
        // Only whole factors from 1 to 4 pass: 2 is taken, while 1.5 differs from its floor of 1
        // and is refused.
        if (value < 1.0 || value > 4.0 || value != std::floor(value)) return false;
        look.scale = value;
        return true;
    }
    return false;
}

// The callback, context and loop are set before the thread starts and stay the same afterwards, so
// they are read without the mutex. It guards started and current.
struct DesktopLookWatcher::State {
    std::function<void(const DesktopLook&)> changed;
    handles::GMainContextPtr context;
    handles::GMainLoopPtr loop;
    std::mutex mutex;
    std::condition_variable started_cv;
    // Set once, by the first announcement. Later changes go to current alone, so this keeps the
    // look as it was at start.
    std::optional<DesktopLook> started;
    DesktopLook current;
    std::thread thread;

    // The callback runs after the lock is released, so it may call wait_for_start without
    // deadlock. Waiters are woken before it, so a slow callback does not delay them.
    void announce(const DesktopLook& look, bool at_start) {
        {
            std::lock_guard lock(mutex);
            current = look;
            if (at_start) started = look;
        }
        if (at_start) started_cv.notify_all();
        if (changed) changed(look);
    }

    static void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data) {
        auto* state = static_cast<State*>(data);
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
        const gchar* name_space = nullptr;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
        const std::optional<double> number = number_of(unwrap(handles::GVariantPtr(value)).get());
        // The signal names one setting, but listeners get a full look, so the change is made on a
        // copy of the current one. With dark set and text at 1.25, a change to light announces
        // light and 1.25. Only this thread writes current, so nothing is lost between copying and
        // announcing.
        DesktopLook look;
        {
            std::lock_guard lock(state->mutex);
            look = state->current;
        }
        if (number && apply_setting(look, name_space, key, *number)) state->announce(look, false);
    }

    // Signals that arrive during the reads wait in the context until the loop runs. So on_changed
    // starts from the announced look, and the starting look cannot overwrite a newer change.
    void run() {
        const handles::ThreadDefaultContext on_this_thread(context.get());
        std::string error;
        const session_bus::Connection bus = session_bus::open(error);
        DesktopLook look;
        guint subscription = 0;
        if (bus != nullptr) {
            // Subscribed first, so a change while the first values are read is not missed.
            subscription = g_dbus_connection_signal_subscribe(bus.get(), session_bus::kPortalName, kSettingsInterface,
                                                              "SettingChanged", session_bus::kPortalPath, nullptr,
                                                              G_DBUS_SIGNAL_FLAGS_NONE, on_changed, this, nullptr);
            read_one(bus.get(), kAppearance, "color-scheme", look);
            read_one(bus.get(), kInterface, "text-scaling-factor", look);
            read_one(bus.get(), kInterface, "scaling-factor", look);
        }
        // Announced even without a bus, so that waiters are released with an empty look; the
        // thread then ends, as there is nothing to follow.
        announce(look, true);
        if (bus != nullptr) {
            g_main_loop_run(loop.get());
            g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        }
    }
};

DesktopLookWatcher::DesktopLookWatcher(std::function<void(const DesktopLook&)> changed)
    : state_(std::make_shared<State>()) {
    state_->changed = std::move(changed);
    state_->context.reset(g_main_context_new());
    state_->loop.reset(g_main_loop_new(state_->context.get(), FALSE));
    // The thread gets a plain pointer, which stays valid because the destructor joins before the
    // state is released.
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

// Waits for the thread, including any start reads or callback still under way. It must therefore
// not run inside the callback, which would have the thread join itself.
DesktopLookWatcher::~DesktopLookWatcher() {
    // A source on the thread's own context, so the quit is kept even when the loop has not
    // started running yet.
    const handles::GSourcePtr stop(g_idle_source_new());
    g_source_set_callback(
        stop.get(),
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        state_->loop.get(), nullptr);
    g_source_attach(stop.get(), state_->context.get());
    if (state_->thread.joinable()) state_->thread.join();
}

// The predicate is tested before waiting, so a look that is already there is returned at once, and
// a spurious wake-up does not end the wait early.
std::optional<DesktopLook> DesktopLookWatcher::wait_for_start(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    state_->started_cv.wait_for(lock, limit, [&] { return state_->started.has_value(); });
    return state_->started;
}

}  // namespace vask_ui::portal
