#pragma once

// The processes that a process (this one unless named) has started and not yet reaped, as the
// system lists them.

#include <sys/types.h>

#include <string>
#include <vector>

namespace pagewell::testing {

struct ChildProcess {
    pid_t pid = 0;
    std::string name;  // the system's short name: at most 15 bytes of the program's file name
};

std::vector<ChildProcess> child_processes(pid_t parent = 0);

}  // namespace pagewell::testing
