/*
 * Shows the desktop's file chooser through the portal and turns its answer into a PickResult. The
 * portal works in two steps: a method call returns the path of a request object, and the choice
 * arrives later as a Response signal on that path. So the code subscribes first, calls, then runs
 * its own main context until a callback fills in the shared Waiting. The portal leaving the bus,
 * or the bus closing, fills it too, so the wait ends in those cases as well. A missing chooser is
 * kept apart from a refusal, because only the former is reported to the person.
 */
#include "desktop_chooser.hpp"

#include <gio/gio.h>

#include "handles/gobject_ptr.hpp"
#include "handles/main_context.hpp"
#include "session_bus.hpp"

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <unistd.h>

namespace vask_ui::portal {
namespace {

using session_bus::kPortalName;
using session_bus::kPortalPath;
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

// The process id separates programs and the atomic counter separates requests on different
// threads: process 4021 makes vask_4021_0, then vask_4021_1.
std::string new_token() {
    static std::atomic<unsigned> counter{0};
    return "vask_" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
}

// Where the portal will put the request: its path is made from our bus name and the token.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    // The portal drops the leading colon and turns dots into underscores, so this must do the same
    // or the subscription misses the answer. Bus name :1.42 with token vask_4021_0 ends in
    // /1_42/vask_4021_0.
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

// Builds the whole argument tuple of the call, not just its options: an empty parent window, the
// title, then the dictionary. The result is a floating reference, which the D-Bus call takes over,
// so the caller must not release it.
GVariant* build_options(const PickRequest& request, const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    if (!request.accept_label().empty()) {
        g_variant_builder_add(&options, "{sv}", "accept_label", g_variant_new_string(request.accept_label().c_str()));
    }
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (request.mode() == PickRequest::Mode::Open) {
        g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
    } else if (!request.suggested_name().empty()) {
        g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(request.suggested_name().c_str()));
    }
    // With no filter and no request for all files the option is left out altogether, rather than
    // sent as an empty list.
    if (!request.filters().empty() || request.offers_all_files()) {
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        for (const FileFilter& filter : request.filters()) {
            GVariantBuilder patterns;
            g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
            for (const std::string& type : filter.mime_types()) {
                g_variant_builder_add(&patterns, "(us)", 1u, type.c_str());  // 1: a MIME type
            }
            // Passing the address of the inner builder ends it and takes its contents, so it needs
            // no g_variant_builder_end of its own.
            g_variant_builder_add(&filters, "(sa(us))", filter.name().c_str(), &patterns);
        }
        if (request.offers_all_files()) {
            GVariantBuilder patterns;
            g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
            g_variant_builder_add(&patterns, "(us)", 0u, "*");  // 0: a glob
            g_variant_builder_add(&filters, "(sa(us))", "All files", &patterns);
        }
        g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
    }
    return g_variant_new("(ss@a{sv})", "", request.title().c_str(), g_variant_builder_end(&options));
}

// The bus's answers that mean nobody is there to show a chooser (no portal, no chooser behind
// it, a portal that could not be started or does not answer), as against a portal that refused.
bool means_no_chooser(const GError* error) {
    // A timeout on our side has no D-Bus error name, so it is told by its code before the names
    // are compared. The error must not be null, which holds after a failed call.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return true;
    const handles::GPtr<gchar> remote(g_dbus_error_get_remote_error(error));
    const std::string name = remote != nullptr ? remote.get() : "";
    static const char* const kAbsent[] = {"org.freedesktop.DBus.Error.ServiceUnknown",
                                          "org.freedesktop.DBus.Error.NameHasNoOwner",
                                          "org.freedesktop.DBus.Error.UnknownMethod",
                                          "org.freedesktop.DBus.Error.UnknownInterface",
                                          "org.freedesktop.DBus.Error.UnknownObject",
                                          "org.freedesktop.DBus.Error.NoReply",
                                          "org.freedesktop.DBus.Error.TimedOut"};
    for (const char* absent : kAbsent) {
        if (name == absent) return true;
    }
    // Errors of starting a service share this prefix, so one test covers the whole family.
    return name.starts_with("org.freedesktop.DBus.Error.Spawn.");
}

// The first callback to set the result wins, and the others check it before writing. They run on
// the thread that iterates the context, the same one that reads the result, so no lock is needed.
struct Waiting {
    std::optional<PickResult> result;
};

// 1 is the person pressing Cancel; 2 is the chooser closed some other way (Escape, its window's
// close button). Either way the person chose not to choose, so neither is worth a notice.
PickResult result_of_response(guint32 code, GVariant* results) {
    if (code == 1 || code == 2) return Cancelled{};
    if (code != 0) return Failed{"the file chooser ended without a choice"};
    const gchar** found = nullptr;
    const bool answered = g_variant_lookup(results, "uris", "^a&s", &found);
    // The lookup allocates only the array; the strings in it still belong to results. So just the
    // array is freed here, and results must outlive it.
    const handles::GPtr<const gchar*> uris(found);
    if (!answered || uris == nullptr || uris.get()[0] == nullptr) {
        return Failed{"the file chooser answered without a file"};
    }
    handles::GErrorPtr error;
    // Fails for a URI that is not a local file, such as one with an http scheme, and error then
    // holds the reason.
    const handles::GPtr<gchar> path(g_filename_from_uri(uris.get()[0], nullptr, handles::out(error)));
    if (path == nullptr) return Failed{"the chosen file is not on this computer: " + handles::message_of(error)};
    return Picked{path.get()};
}

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
    auto* waiting = static_cast<Waiting*>(data);
    // A second answer, or a signal of an unexpected shape, is ignored; in the latter case the wait
    // goes on.
    if (waiting->result || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    guint32 code = 2;
    GVariant* got = nullptr;
    // The @ format hands over a reference to the dictionary, which results releases when the
    // callback returns.
    g_variant_get(parameters, "(u@a{sv})", &code, &got);
    const handles::GVariantPtr results(got);
    waiting->result = result_of_response(code, results.get());
}

// The portal left the bus while the person was choosing: no answer will come.
void on_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                      gpointer data) {
    auto* waiting = static_cast<Waiting*>(data);
    const gchar* name = nullptr;
    const gchar* old_owner = nullptr;
    const gchar* new_owner = nullptr;
    // The strings are borrowed from parameters. An empty new owner means that the name has been
    // given up; a portal just starting has an empty old owner and a filled new one, and does not
    // end the wait.
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    if (!waiting->result && new_owner != nullptr && new_owner[0] == '\0') {
        waiting->result = Failed{"the file chooser went away without an answer"};
    }
}

// The program keeps running when the bus is lost, and no further signal can arrive then, so this
// handler is what lets the loop in ask finish.
void on_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    auto* waiting = static_cast<Waiting*>(data);
    if (!waiting->result) waiting->result = Failed{"the session bus closed before the file chooser answered"};
}

// The signals that end the wait, subscribed for as long as this lives: they point at the
// caller's `Waiting`, so no way out of the wait may leave one behind.
class Listening {
public:
    // The owner subscription filters on the portal's name as first argument, so other programs
    // coming and going on the bus do not reach on_owner_changed.
    Listening(GDBusConnection* bus, Waiting& waiting, const std::string& path)
        : bus_(bus),
          waiting_(waiting),
          response_(subscribe_response(path)),
          owner_(g_dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                    "NameOwnerChanged", "/org/freedesktop/DBus", kPortalName,
                                                    G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, &waiting, nullptr)),
          closed_(g_signal_connect(bus, "closed", G_CALLBACK(on_closed), &waiting)) {}
    ~Listening() {
        g_signal_handler_disconnect(bus_, closed_);
        g_dbus_connection_signal_unsubscribe(bus_, owner_);
        g_dbus_connection_signal_unsubscribe(bus_, response_);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

    // An older portal chose its own path for the request; the answer comes there.
    void listen_at(const std::string& path) {
        // The id is cleared as it is given up, so response_ does not name a dead subscription
        // while the new one is made.
        g_dbus_connection_signal_unsubscribe(bus_, std::exchange(response_, 0));
        response_ = subscribe_response(path);
    }

private:
    // Filtering by sender and object path keeps out the answers to other requests, including those
    // this process makes at the same time.
    guint subscribe_response(const std::string& path) {
        return g_dbus_connection_signal_subscribe(bus_, kPortalName, kRequestInterface, "Response", path.c_str(),
                                                  nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, &waiting_, nullptr);
    }

    // This and waiting_ must stay declared before response_: members are initialised in
    // declaration order, and subscribe_response reads both of them.
    GDBusConnection* bus_;
    Waiting& waiting_;
    guint response_;
    guint owner_;
    gulong closed_;
};

// Must run on the thread whose default context is the one given, since the signals are delivered
// there. It writes to unavailable only when the call itself fails.
PickResult ask(GMainContext* context, GDBusConnection* bus, const PickRequest& request, bool& unavailable) {
    // Declared outside the inner block because the callbacks hold its address until listening is
    // destroyed, and because the result is read after that.
    Waiting waiting;
    const std::string token = new_token();
    {
        // Subscribed before the call, so an answer that comes at once is not missed.
        const std::string path = request_path(bus, token);
        Listening listening(bus, waiting, path);

        const char* method = request.mode() == PickRequest::Mode::Open ? "OpenFile" : "SaveFile";
        handles::GErrorPtr error;
        // The reply brings only the request's path, not the choice. So the default timeout (-1)
        // limits how long the portal may take to accept the request, not how long the person may
        // take to choose.
        const handles::GVariantPtr reply(g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, kChooserInterface,
                                                                     method, build_options(request, token),
                                                                     G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
                                                                     -1, nullptr, handles::out(error)));
        if (reply == nullptr) {
            unavailable = means_no_chooser(error.get());
            waiting.result = Failed{unavailable ? std::string(kNoChooserHelp)
                                                : "the file chooser refused: " + handles::message_of(error)};
        } else {
            const gchar* handle = nullptr;
            g_variant_get(reply.get(), "(&o)", &handle);
            // The usual case is that both paths agree and the first subscription stays. The handle
            // is borrowed from reply, which is still alive here.
            if (path != handle) listening.listen_at(handle);
        }
        while (!waiting.result) g_main_context_iteration(context, TRUE);
    }
    // Pending callbacks of the subscriptions are released on this context.
    handles::run_pending(context);
    return *waiting.result;
}

}  // namespace

PickResult desktop_chooser(const PickRequest& request) {
    // A context of its own keeps this wait from running callbacks that belong to other parts of
    // the program. It is made the thread's default before the bus is opened, so the connection's
    // signals arrive on it.
    const handles::GMainContextPtr context(g_main_context_new());
    const handles::ThreadDefaultContext on_this_thread(context.get());

    std::string error;
    // Starts as true with the matching failure, so that a session bus that cannot be opened counts
    // as no chooser. Once there is a bus, ask decides.
    bool unavailable = true;
    PickResult result = Failed{kNoChooserHelp};
    if (const session_bus::Connection bus = session_bus::open(error)) {
        unavailable = false;
        result = ask(context.get(), bus.get(), request, unavailable);
    }
    // A cancelled choice or a portal's refusal does not get here with the flag set, so only a
    // missing chooser reaches the reporter.
    if (unavailable) report_no_chooser();
    return result;
}

}  // namespace vask_ui::portal
