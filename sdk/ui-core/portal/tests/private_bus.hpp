#pragma once

// A session bus of a test's own, started for it and pointed at through the environment while it
// lives, with the helpers a fake portal served on it needs.

#include <gio/gio.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace vask_ui::portal::testing {

// Points the session bus address elsewhere while it lives, and back (or unset, as it was) after.
class SessionBusAddress {
public:
    explicit SessionBusAddress(const std::string& address) {
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~SessionBusAddress() {
        if (saved_) {
            setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }
    SessionBusAddress(const SessionBusAddress&) = delete;
    SessionBusAddress& operator=(const SessionBusAddress&) = delete;

private:
    std::optional<std::string> saved_;
};

// Points the session bus address somewhere no bus is, while it lives.
class NoSessionBus : public SessionBusAddress {
public:
    NoSessionBus() : SessionBusAddress("unix:path=/nonexistent/vask-no-bus") {}
};

class PrivateBus {
public:
    PrivateBus() {
        FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (daemon == nullptr) return;
        char line[512] = {};
        if (fgets(line, sizeof line, daemon) != nullptr) address_ = line;
        while (!address_.empty() && address_.back() == '\n') address_.pop_back();
        if (fgets(line, sizeof line, daemon) != nullptr) daemon_pid_ = std::atoi(line);
        pclose(daemon);
        pointed_.emplace(address_);
    }
    ~PrivateBus() {
        if (daemon_pid_ > 0) kill(daemon_pid_, SIGTERM);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool started() const { return daemon_pid_ > 0 && !address_.empty(); }
    const std::string& address() const { return address_; }

    // A connection for the fake service (its signals on the calling thread's default context),
    // owning the portal's name when asked; null when the bus cannot be reached.
    GDBusConnection* connect_service(bool own_portal_name) const {
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (bus == nullptr) return nullptr;
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        if (own_portal_name) {
            GVariant* owned = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                nullptr, nullptr);
            if (owned != nullptr) g_variant_unref(owned);
        }
        return bus;
    }

private:
    std::string address_;
    int daemon_pid_ = 0;
    std::optional<SessionBusAddress> pointed_;
};

}  // namespace vask_ui::portal::testing
