#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pagewell::jobs {

// Starts a detached thread with the given name and body. False when the thread could not be
// started; the body (and everything it owns) is then dropped unrun. The name is only a label:
// the system keeps 15 bytes of it, and failing to set it does not fail the start.
bool spawn_named(std::string_view name, std::function<void()> body);

// The part of a name that the system keeps for a thread (15 bytes, cut at a whole character).
std::string system_thread_name(std::string_view name);

}  // namespace pagewell::jobs
