#pragma once

// Runs a piece of a test in a child process whose address space leaves room for small
// allocations but not for a new thread's stack: every thread start there fails, as it would on
// a machine out of memory or threads.

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace pagewell::testing {

// The address space this process holds now, in bytes.
inline std::size_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The child's exit code: what `body` returns, 100 when the limit could not be set, -1 when the
// child ended by a signal.
template <typename Body>
int exit_code_without_thread_room(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        // New threads ask for a stack larger than any that the C library keeps from threads
        // that have ended, so each start needs fresh address space; the limit leaves a few
        // megabytes, plenty for a screen or a notice and far too little for such a stack.
        pthread_attr_t large;
        if (::pthread_attr_init(&large) != 0 || ::pthread_attr_setstacksize(&large, 256 * 1024 * 1024) != 0 ||
            ::pthread_setattr_default_np(&large) != 0)
            ::_exit(100);
        const rlim_t room = address_space_in_use() + 4 * 1024 * 1024;
        const rlimit limit{room, room};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(100);
        ::_exit(body());
    }
    if (child < 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace pagewell::testing
