#pragma once

// The one way to start a background thread: detached, named for the system, its work run inside
// a catch-all so that whatever the work throws becomes its failure answer instead of the end of
// the process.

#include <functional>
#include <string>
#include <string_view>

namespace vask_ui::thread {

// What a thread runs: its work, and what it does instead of answering when the work throws
// (`why` is what was thrown, as text). Should `failed` throw too (memory being short), the answer
// is lost and the thread still ends quietly.
struct Body {
    std::function<void()> work;
    std::function<void(std::string_view why)> failed;
};

// Starts `body` on a thread of its own through the installed starter. False when no thread could
// be started: the body (and everything it owns) is then dropped unrun, neither function is
// called, and the caller gives the failure answer itself.
[[nodiscard]] bool spawn_job(std::string_view name, Body body);

// Starts a thread for the given name and run; false when none could be started.
using Starter = std::function<bool(std::string_view name, std::function<void()> run)>;

// Replaces the starter for the whole process (tests refuse starts with it); nullptr puts the
// real one, `start_detached`, back.
void install_starter(Starter starter);

// The real starter: a detached thread with the given name and run, bare, outside the catch-all
// (for callers that catch everything themselves). The name is only a label: the system keeps
// `system_name(name)` of it, and failing to set it does not fail the start.
[[nodiscard]] bool start_detached(std::string_view name, std::function<void()> run);

// The part of a name that the system keeps for a thread: 15 bytes, cut before a character that
// would not fit whole, so that the label stays valid UTF-8.
std::string system_name(std::string_view name);

}  // namespace vask_ui::thread
