/*
 * Starts a program with a chosen environment and redirected output, then waits for it with a time
 * limit. environment_with prepares the variables for spawn_program, and the process id it returns
 * goes to wait_or_kill, which reaps the child.
 */
#include "pagewell/testing/spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string_view>
#include <thread>

extern char** environ;

namespace pagewell::testing {
namespace {

// An entry without an equals sign is all name, so HOME in a drop list matches HOME=/root in the
// environment.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool names_one_of(std::string_view entry, const std::vector<std::string>& entries) {
    return std::ranges::any_of(entries, [&](const std::string& e) { return name_of(e) == name_of(entry); });
}

// The pointers lead into the strings, so the vector must outlive them and stay unchanged. The null
// marks the end of the list for posix_spawnp.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::vector<std::string> environment_with(const std::vector<std::string>& add, const std::vector<std::string>& drop) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // Names that add supplies are left out here, so the child does not see an old and a new
        // value for one variable.
        if (!names_one_of(*e, add) && !names_one_of(*e, drop)) env.emplace_back(*e);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

pid_t spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const SpawnOutput& output) {
    if (argv.empty()) return -1;
    std::vector<std::string> args = argv;
    std::vector<std::string> vars = env;
    const std::vector<char*> argp = pointers_to(args);
    const std::vector<char*> envp = pointers_to(vars);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output.stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, output.stdout_fd, 1);
    // Descriptor 1 is set up first, so a stdout_fd of 2 means the caller's standard error and not
    // the file opened here.
    posix_spawn_file_actions_addopen(&actions, 2, output.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

int wait_or_kill(pid_t pid, std::chrono::milliseconds limit) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An exit code of 3 comes back as 3; death by a signal gives -1, as the timeout does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pagewell::testing
