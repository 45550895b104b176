/*
 * Opens a private connection to the session bus, not the one GLib shares within the process, so
 * closing it does not disturb other users. On failure the result is null and error says which step
 * failed.
 */
#include "session_bus.hpp"

namespace vask_ui::portal::session_bus {

Connection open(std::string& error) {
    handles::GErrorPtr failure;
    const handles::GPtr<gchar> address(
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, handles::out(failure)));
    if (address == nullptr) {
        error = "no session bus: " + handles::message_of(failure);
        return nullptr;
    }
    // The message bus flag makes GLib register with the bus, which gives the connection the unique
    // name that request_path needs.
    Connection bus(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, handles::out(failure)));
    if (bus == nullptr) {
        error = "the session bus cannot be reached: " + handles::message_of(failure);
        return nullptr;
    }
    // Losing the bus must not end the whole program.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    return bus;
}

// Closes before giving up the reference, and ignores a failure, as the connection may already be
// closed.
void close(GDBusConnection* bus) noexcept {
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
}

}  // namespace vask_ui::portal::session_bus
