/*
 * Forks a child that works on a separate thread, ends a child by a signal, and watches through
 * /proc whether a process is gone. end_by_signal reaps its child, while ends_within only looks, so
 * it also works for processes the caller cannot wait for.
 */
#include "pagewell/testing/orphans.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

namespace pagewell::testing {
namespace {

bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The program name stands in parentheses and may itself hold some, so the state is found from
    // the last one: 7 (a) b) Z gives Z, a zombie, which counts as ended.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

pid_t fork_with_job_thread(std::function<void()> job) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::thread(std::move(job)).join();
        ::_exit(0);
    }
    return child;
}

bool end_by_signal(pid_t child, int signal) {
    if (::kill(child, signal) != 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace pagewell::testing
