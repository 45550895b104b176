#pragma once

// A stand-in for a program that does its work on a thread of its own, ended from outside while
// that work still runs: for tests of what the work leaves behind.

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace pagewell::testing {

// A child process that runs `job` on a thread it starts (the program's main thread only waits)
// and leaves when the job returns; its id, or -1.
pid_t fork_with_job_thread(std::function<void()> job);

// Sends the signal to the child and reaps it; whether that signal ended it.
bool end_by_signal(pid_t child, int signal);

// Whether the process is gone, or a zombie nobody has reaped yet, within `limit`. One that is not
// is killed, so that no test leaves it running.
bool ends_within(pid_t pid, std::chrono::milliseconds limit);

}  // namespace pagewell::testing
