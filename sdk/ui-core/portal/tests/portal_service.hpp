#pragma once

// One object of a fake portal, at the portal's path on a test's private bus, served from a thread
// of its own (with a main context of its own) for as long as it lives.

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "private_bus.hpp"

namespace vask_ui::portal::testing {

class PortalService {
public:
    // Calls to the interface that the introspection text describes go to on_call, with data as
    // its user data. With own_name, the service's connection takes the portal's well-known name.
    PortalService(const PrivateBus& bus, const char* introspection, GDBusInterfaceMethodCallFunc on_call,
                  gpointer data, bool own_name)
        : vtable_{on_call, nullptr, nullptr, {}} {
        std::atomic<bool> ready{false};
        server_ = std::thread([this, &bus, introspection, data, own_name, &ready] {
            context_ = g_main_context_new();
            g_main_context_push_thread_default(context_);
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
            guint object = 0;
            connection_ = bus.connect_service(own_name);
            if (connection_ != nullptr) {
                object = g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                                           node->interfaces[0], &vtable_, data, nullptr, nullptr);
            }
            ready.store(true);
            while (!stop_.load()) g_main_context_iteration(context_, TRUE);
            if (connection_ != nullptr) {
                g_dbus_connection_unregister_object(connection_, object);
                g_dbus_connection_close_sync(connection_, nullptr, nullptr);
                g_object_unref(connection_);
            }
            g_dbus_node_info_unref(node);
            while (g_main_context_iteration(context_, FALSE)) {
            }
            g_main_context_pop_thread_default(context_);
        });
        while (!ready.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PortalService() {
        stop_.store(true);
        g_main_context_wakeup(context_);
        server_.join();
        g_main_context_unref(context_);
    }
    PortalService(const PortalService&) = delete;
    PortalService& operator=(const PortalService&) = delete;

    // The service's own context, where a source attached runs on the service's thread.
    GMainContext* context() const { return context_; }
    // The service's connection; null when the bus could not be reached.
    GDBusConnection* connection() const { return connection_; }

private:
    const GDBusInterfaceVTable vtable_;
    std::thread server_;
    std::atomic<bool> stop_{false};
    GMainContext* context_ = nullptr;
    GDBusConnection* connection_ = nullptr;
};

}  // namespace vask_ui::portal::testing
