#pragma once

// Starting a helper program from a test (a virtual X server, a probe, a command line tool)
// without a shell in between, so that no argument is ever read as shell syntax.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace pagewell::testing {

// This process's environment, without the entries named in `drop`, with `add` put in: an entry of
// `add` takes the place of one of the same name, so that the child sees the value the test gives.
std::vector<std::string> environment_with(const std::vector<std::string>& add,
                                          const std::vector<std::string>& drop = {});

struct SpawnOutput {
    int stdout_fd = -1;                               // -1: this process's own standard output
    std::filesystem::path stderr_file = "/dev/null";  // made or emptied for the child
};

// Starts argv[0] (looked up on PATH when it holds no slash) with exactly `env`. Descriptors not
// marked close-on-exec stay open in the child. The process id, or -1 when it could not start.
pid_t spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const SpawnOutput& output = {});

// Waits for the started program to end, and kills it once `limit` has passed. Its exit status,
// or -1 when it had to be killed or a signal ended it.
int wait_or_kill(pid_t pid, std::chrono::milliseconds limit);

}  // namespace pagewell::testing
