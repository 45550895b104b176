/*
 * Serves method calls on the session bus from a thread with its own main context. run works out
 * the names, connects, exports the object, requests the bus name and then iterates the context; a
 * step that fails settles the state as Off and ends the thread. on_method_call turns a call into a
 * Request, checks it and queues it with a BusResponder, through which the answer is posted back to
 * this context from whichever thread has it. The destructor sets the stop flag, cancels a pending
 * connect or name request, wakes the context and joins the thread.
 */
#include "vask_ui/actions_bus/bus_owner.hpp"

#include <gio/gio.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "handles/gobject_ptr.hpp"
#include "handles/main_context.hpp"
#include "vask_ui/actions_bus/input_limits.hpp"

namespace vask_ui::actions_bus {
namespace {

constexpr guint32 kDoNotQueue = 4;  // RequestName: fail at once when another process owns the name
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;
constexpr int kNameRequestTimeoutMs = 5000;

// Replies handed over before the stop go out before the connection closes.
void flush_and_close(GDBusConnection* bus) noexcept {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
}
using Connection = handles::Owned<GDBusConnection, flush_and_close>;
using NodeInfoPtr = handles::Owned<GDBusNodeInfo, g_dbus_node_info_unref>;

// The actions object as exported on a connection; unexported when this goes.
class Export {
public:
    // The connection is only borrowed, so the Connection must outlive this object. GLib returns a
    // registration of 0 on failure, and then there is nothing to unexport.
    Export(GDBusConnection* bus, guint registration) noexcept : bus_(bus), registration_(registration) {}
    ~Export() {
        if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
    }
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;
    explicit operator bool() const noexcept { return registration_ != 0; }

private:
    GDBusConnection* bus_;
    guint registration_;
};

// The name goes into the XML unescaped, so it must have passed the interface name check in
// bus_names_for. The arguments declared here have to agree with the types read_request tests and
// with the number of values in a Reply: one for ListResources, two for the other methods.
std::string introspection_xml(const std::string& interface_name) {
    return "<node><interface name='" + interface_name +
           "'>"
           "<method name='ListResources'><arg type='s' name='json' direction='out'/></method>"
           "<method name='Invoke'>"
           "<arg type='s' name='resource_id' direction='in'/><arg type='s' name='action_name' direction='in'/>"
           "<arg type='s' name='arguments_json' direction='in'/>"
           "<arg type='s' name='outcome' direction='out'/><arg type='s' name='message' direction='out'/>"
           "</method>"
           "<method name='InvokeOperation'>"
           "<arg type='y' name='kind' direction='in'/><arg type='s' name='operation_id' direction='in'/>"
           "<arg type='s' name='payload' direction='in'/>"
           "<arg type='s' name='outcome' direction='out'/><arg type='s' name='message' direction='out'/>"
           "</method>"
           "</interface></node>";
}

// The error a refused call gets when its method has no outcome to say so in. A full queue, a
// refused text and a broken call have the bus's own names; a closing window has one of ours.
std::string error_name(Refusal why, const std::string& interface_name) {
    switch (why) {
        case Refusal::Invalid: return "org.freedesktop.DBus.Error.InvalidArgs";
        case Refusal::Busy: return "org.freedesktop.DBus.Error.LimitsExceeded";
        case Refusal::Closing: return interface_name + ".Error.Closing";
        case Refusal::Broken: break;
    }
    return "org.freedesktop.DBus.Error.Failed";
}

// Makes one string per value, so handled with an empty message becomes a tuple of two strings. The
// result is a floating reference that the GDBus return call takes over.
GVariant* reply_variant(const Reply& reply) {
    GVariantBuilder values;
    g_variant_builder_init(&values, G_VARIANT_TYPE_TUPLE);
    for (const std::string& value : reply.values) {
        // The bus carries only UTF-8; a stray byte of a title or message must not lose the reply.
        gchar* valid = g_utf8_make_valid(value.data(), static_cast<gssize>(value.size()));
        g_variant_builder_add_value(&values, g_variant_new_take_string(valid));
    }
    return g_variant_builder_end(&values);
}

using Invocation = handles::GObjectPtr<GDBusMethodInvocation>;

// A reply on its way from any thread to the bus thread, which alone sends it. Dropped unsent
// when the bus has gone.
struct PostedReply {
    Invocation invocation;
    Reply reply;
    std::string error_name;  // when the reply is an error
};

gboolean send_posted(gpointer data) {
    auto* posted = static_cast<PostedReply*>(data);
    // Returning a value or an error takes the invocation's reference.
    if (posted->reply.error) {
        const std::string message = posted->reply.values.empty() ? std::string() : posted->reply.values.front();
        const handles::GPtr<gchar> valid(g_utf8_make_valid(message.data(), static_cast<gssize>(message.size())));
        g_dbus_method_invocation_return_dbus_error(posted->invocation.release(), posted->error_name.c_str(),
                                                   valid.get());
    } else {
        g_dbus_method_invocation_return_value(posted->invocation.release(), reply_variant(posted->reply));
    }
    return G_SOURCE_REMOVE;
}

// GLib calls this after send_posted has run, and also when the context goes with the reply still
// waiting; in that case the invocation is released here unanswered.
void drop_posted(gpointer data) { delete static_cast<PostedReply*>(data); }

class BusResponder final : public Responder {
public:
    // Takes the call's own reference to `invocation`; `unanswered` goes out if nothing else did.
    BusResponder(GMainContext* context, GDBusMethodInvocation* invocation, std::string interface_name,
                 Reply unanswered)
        : context_(g_main_context_ref(context)),
          invocation_(invocation),
          interface_name_(std::move(interface_name)),
          unanswered_(std::move(unanswered)) {}
    ~BusResponder() override {
        if (invocation_ != nullptr) send(std::move(unanswered_));
    }
    void send(Reply reply) override {
        if (invocation_ == nullptr) return;
        std::string name = reply.error ? error_name(*reply.error, interface_name_) : std::string();
        // Moving the invocation out leaves invocation_ null, which is how a second send and the
        // destructor know that the answer has been handed over.
        auto* posted = new PostedReply{std::move(invocation_), std::move(reply), std::move(name)};
        // Called from a callback of this context on the bus thread, this sends the reply at once.
        // From another thread it adds a source to the context, which wakes the loop.
        g_main_context_invoke_full(context_.get(), G_PRIORITY_DEFAULT, send_posted, posted, drop_posted);
    }

private:
    handles::GMainContextPtr context_;
    Invocation invocation_;
    std::string interface_name_;
    Reply unanswered_;
};

// Gives no request for an unknown method or for arguments of another type; the type is tested
// first because g_variant_get needs a matching format. The & in a format borrows a pointer into
// parameters, and building the request copies the text so that it outlives the call.
std::optional<Request> read_request(const gchar* method, GVariant* parameters) {
    const std::string_view name(method);
    if (name == "ListResources") return ListResources{};
    const gchar* first = nullptr;
    const gchar* second = nullptr;
    const gchar* third = nullptr;
    if (name == "Invoke" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) {
        g_variant_get(parameters, "(&s&s&s)", &first, &second, &third);
        return Invoke{first, second, third};
    }
    guchar kind = 0;
    if (name == "InvokeOperation" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(yss)"))) {
        g_variant_get(parameters, "(y&s&s)", &kind, &first, &second);
        return InvokeOperation{kind, first, second};
    }
    return std::nullopt;
}

}  // namespace

struct BusOwner::Serving {
    RequestQueue& queue;
    GMainContext* context;
    std::string interface_name;
};

namespace {

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* serving = static_cast<BusOwner::Serving*>(data);
    std::optional<Request> request = read_request(method, parameters);
    if (!request) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "no such method");
        return;
    }
    // Built while request still holds the call, since it is moved away below and the shape of a
    // refusal depends on the method.
    Reply unanswered = refusal(*request, Refusal::Closing, "the window closed before the call was carried out");
    auto responder = std::make_unique<BusResponder>(serving->context, invocation, serving->interface_name,
                                                    std::move(unanswered));
    Pending pending{std::move(*request), std::move(responder)};
    if (std::optional<std::string> refused = check_request(pending.request)) {
        pending.responder->send(refusal(pending.request, Refusal::Invalid, std::move(*refused)));
        return;
    }
    // After Queued the UI thread may already be answering the call, so pending must not be used on
    // that path. Otherwise it still has its responder: with 256 calls waiting, an Invoke gets the
    // outcome failed, while ListResources gets the LimitsExceeded error.
    switch (serving->queue.put(pending)) {
        case RequestQueue::Put::Queued: return;
        case RequestQueue::Put::Full:
            pending.responder->send(refusal(pending.request, Refusal::Busy,
                                            "the window cannot take the call now: " +
                                                std::to_string(RequestQueue::kMaxWaiting) +
                                                " calls are already waiting"));
            return;
        case RequestQueue::Put::Closed:
            pending.responder->send(refusal(pending.request, Refusal::Closing, "the window is closing"));
            return;
    }
}

const GDBusInterfaceVTable kVtable = {on_method_call, nullptr, nullptr, {nullptr}};

// Asks the bus for the service's name; why not, when it is not ours.
std::optional<std::string> own_name(GDBusConnection* bus, const std::string& name, GCancellable* cancellable) {
    handles::GErrorPtr error;
    const handles::GVariantPtr answer(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        kNameRequestTimeoutMs, cancellable, handles::out(error)));
    // The answer is null when the bus replies with an error, when five seconds pass, and when the
    // destructor cancels the request.
    if (answer == nullptr) return "the name " + name + " cannot be requested: " + handles::message_of(error);
    guint32 code = 0;
    g_variant_get(answer.get(), "(u)", &code);
    if (code != kPrimaryOwner && code != kAlreadyOwner) {
        return "the name " + name + " is already owned on the session bus (is another copy running?)";
    }
    return std::nullopt;
}

}  // namespace

std::optional<BusNames> bus_names_for(std::string_view application_id) {
    const std::string id(application_id);
    // A valid bus name has at least one dot, which the rfind below relies on. Unique names such as
    // :1.42 are assigned by the bus and cannot be requested.
    if (!g_dbus_is_name(id.c_str()) || g_dbus_is_unique_name(id.c_str())) return std::nullopt;
    BusNames names;
    names.bus_name = id;
    names.object_path = "/" + id;
    // Object paths allow no dashes, so org.example.my-app becomes /org/example/my_app. The
    // interface name is not rewritten: org.my-site.App gives org.my-site.Actions, which the check
    // below rejects because interface names may not hold a dash.
    for (char& c : names.object_path) {
        if (c == '.') c = '/';
        if (c == '-') c = '_';
    }
    const std::size_t last = id.rfind('.');
    names.interface_name = id.substr(0, last) + ".Actions";
    if (!g_variant_is_object_path(names.object_path.c_str()) || !g_dbus_is_interface_name(names.interface_name.c_str())) {
        return std::nullopt;
    }
    return names;
}

std::optional<std::string> session_bus_address() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
        return std::string(address);
    }
    // Asking GIO here could start a bus of its own through X11, which would outlive the window.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        const std::string path = std::string(runtime) + "/bus";
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            // Characters outside a small plain set must be escaped in a bus address: /run/my
            // bus/bus becomes unix:path=/run/my%20bus/bus.
            const handles::GPtr<gchar> escaped(g_dbus_address_escape_value(path.c_str()));
            return std::string("unix:path=") + escaped.get();
        }
    }
    return std::nullopt;
}

// The bus thread's own main context, and what stops its waits for the bus.
struct BusOwner::Loop {
    handles::GMainContextPtr context{g_main_context_new()};
    handles::GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
};

BusOwner::BusOwner(std::string application_id, std::optional<std::string> address, RequestQueue& queue)
    : queue_(queue), loop_(std::make_unique<Loop>()) {
    thread_ = std::thread([this, id = std::move(application_id), where = std::move(address)]() mutable {
        // Linux accepts at most 15 characters here and this name has exactly 15, so a longer one
        // would be refused.
        pthread_setname_np(pthread_self(), "vask-action-bus");
        run(std::move(id), std::move(where));
    });
}

BusOwner::~BusOwner() {
    // The flag comes first, so a thread that is cancelled or woken finds it set. The cancel ends a
    // blocked connect or name request, the wakeup a blocked iteration. A wakeup that arrives
    // before the iteration blocks makes the next one return at once, so it is not lost.
    stop_.store(true);
    g_cancellable_cancel(loop_->cancellable.get());
    g_main_context_wakeup(loop_->context.get());
    if (thread_.joinable()) thread_.join();
    // Replies posted after the thread left are dropped with the context's sources, as `loop_` goes.
}

BusOwner::State BusOwner::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

BusOwner::State BusOwner::wait_until_settled(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate filters out spurious wakeups and lets a call made after the start has settled
    // return at once. On a timeout the result is still Starting.
    settled_.wait_for(lock, timeout, [this] { return state_ != State::Starting; });
    return state_;
}

std::string BusOwner::off_reason() const {
    std::lock_guard lock(mutex_);
    return reason_;
}

void BusOwner::settle(State state, std::string reason) {
    // During a stop, Off may come from the destructor's own cancel, so it is recorded but not
    // printed.
    if (state == State::Off && !stop_.load()) {
        std::fprintf(stderr, "The action service is off: %s.\n", reason.c_str());
    }
    {
        std::lock_guard lock(mutex_);
        state_ = state;
        reason_ = std::move(reason);
    }
    settled_.notify_all();
}

void BusOwner::run(std::string application_id, std::optional<std::string> address) {
    GMainContext* const context = loop_->context.get();
    // GDBus delivers calls to the context that is the thread's default when the object is
    // registered, so this must come before the registration.
    const handles::ThreadDefaultContext on_this_thread(context);

    const std::optional<BusNames> names = bus_names_for(application_id);
    if (!names) {
        settle(State::Off, "the application id " + application_id + " cannot name a service on the session bus");
        return;
    }
    // Calls reach this by address, so it is declared before the export and outlives it. Locals go
    // in reverse order: the export first, then the connection with its flush, then this.
    Serving serving{queue_, context, names->interface_name};
    if (!address) {
        settle(State::Off, "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
        return;
    }
    handles::GErrorPtr error;
    const Connection bus(g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, loop_->cancellable.get(), handles::out(error)));
    if (bus == nullptr) {
        settle(State::Off, "the session bus cannot be reached: " + handles::message_of(error));
        return;
    }
    // With TRUE, losing the bus would end the whole process.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    const NodeInfoPtr node(g_dbus_node_info_new_for_xml(introspection_xml(names->interface_name).c_str(), nullptr));
    // The object is exported before the name is requested, so a caller that finds the name on the
    // bus also finds the object.
    const Export exported(bus.get(), g_dbus_connection_register_object(bus.get(), names->object_path.c_str(),
                                                                       node->interfaces[0], &kVtable, &serving,
                                                                       nullptr, handles::out(error)));
    if (!exported) {
        settle(State::Off, "the actions object cannot be exported: " + handles::message_of(error));
    } else if (std::optional<std::string> refused = own_name(bus.get(), names->bus_name, loop_->cancellable.get())) {
        settle(State::Off, std::move(*refused));
    } else {
        // Each iteration below blocks until a source is ready or the destructor wakes it, and then
        // stop_ is read again. A call that arrives during the name request is held until the
        // context is iterated.
        settle(State::Serving);
        while (!stop_.load()) g_main_context_iteration(context, TRUE);
    }
    // Replies handed over before the stop go out before the object is unexported.
    handles::run_pending(context);
}

}  // namespace vask_ui::actions_bus
