#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pagewell::jobs {

// Starts a thread for a job with the given name and body; false when none could be started.
using ThreadStarter = std::function<bool(std::string_view name, std::function<void()> body)>;

// Replaces the starter for the whole process (tests refuse starts or run bodies inline with it);
// nullptr puts the real one, `spawn_named`, back.
void install_thread_starter(ThreadStarter starter);

// Starts a job on its own thread through the installed starter. Whatever the body throws is caught
// at the top of the thread and handed to `failed` as a short text, so that the job still answers,
// as its failure, and the program goes on; should `failed` throw as well (memory being short), the
// answer is lost and the thread still ends quietly. False when the thread could not be started;
// both functions are then dropped unrun and the caller reports the job's failure itself.
bool spawn_job(std::string_view name, std::function<void()> body, std::function<void(std::string_view)> failed);

// The real starter: a detached thread with the given name and body. False when the thread could
// not be started; the body (and everything it owns) is then dropped unrun. The name is only a
// label: the system keeps 15 bytes of it, and failing to set it does not fail the start.
bool spawn_named(std::string_view name, std::function<void()> body);

// The part of a name that the system keeps for a thread (15 bytes, cut at a whole character).
std::string system_thread_name(std::string_view name);

}  // namespace pagewell::jobs
