#pragma once

// A connection of its own to the session bus, whose signals arrive on the main context that is the
// calling thread's default when it is made.

#include <gio/gio.h>

#include <string>

#include "handles/gobject_ptr.hpp"

namespace vask_ui::portal::session_bus {

inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// Closes the connection, then drops it.
void close(GDBusConnection* bus) noexcept;
using Connection = handles::Owned<GDBusConnection, close>;

// Null and the reason when there is no session bus or it cannot be reached.
Connection open(std::string& error);

}  // namespace vask_ui::portal::session_bus
