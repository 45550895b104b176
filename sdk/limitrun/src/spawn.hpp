#pragma once

// Starting the program: pipes that no other program inherits, the fork and exec with the child's
// limits and its own process group, and taking the child back.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <system_error>

#include "handles/unique_fd.hpp"

namespace limitrun::detail {

std::error_code errno_code(int e);

struct Pipe {
    handles::UniqueFd read;
    handles::UniqueFd write;
};

// Close-on-exec from the start: a program that another thread starts at the same moment must
// not inherit either end, or our reader would wait for its exit before seeing end of file.
std::expected<Pipe, std::error_code> make_pipe();

// What the child does between fork and exec, all worked out beforehand: once forked, only
// async-signal-safe calls may run, since another thread may have held any lock at that moment.
struct ChildPlan {
    const char* path;
    char* const* argv;
    char* const* envp;
    int stdin_fd;
    int stdout_fd;
    int stderr_fd;
    int report_fd;  // close-on-exec: end of file tells the parent that the exec succeeded
    std::optional<rlimit> address_space;
    std::optional<rlimit> cpu_time;
    // The process that forks, when the child must end with it; 0 otherwise.
    pid_t ends_with = 0;
};

// The file that runs for `program`: itself when it names a path, else the first executable of
// that name in a folder of PATH.
std::expected<std::string, std::error_code> resolve(const std::string& program);

// The address-space limit for the child: never above this process's hard limit, which it
// could not raise.
std::optional<rlimit> address_space_for(const std::optional<std::uint64_t>& bytes);

// The processor-time limit for the child, likewise never above this process's hard limit.
std::optional<rlimit> cpu_time_for(const std::optional<std::chrono::seconds>& seconds);

// Forks and execs as `plan` says (`report_fd` is filled in here); the exec's failure, if any,
// comes back as an error.
std::expected<pid_t, std::error_code> start_child(ChildPlan plan);

// Waits for the child's end; its raw wait status.
int reap(pid_t pid);

// Kills the child's whole process group and reaps the child.
void kill_and_reap(pid_t pid);

}  // namespace limitrun::detail
