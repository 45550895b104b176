#pragma once

// A connection of its own to the session bus, whose signals arrive on the main context that is the
// calling thread's default when it is made.

#include <gio/gio.h>

#include <string>

namespace vask_ui::portal::session_bus {

inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// Null and the reason when there is no session bus or it cannot be reached. The caller closes
// and unrefs the connection.
GDBusConnection* open(std::string& error);
void close(GDBusConnection* bus);

// The error's message, and the error freed.
std::string take_message(GError* error);

}  // namespace vask_ui::portal::session_bus
