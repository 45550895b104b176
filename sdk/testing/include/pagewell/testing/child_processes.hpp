#pragma once

// The processes that this process has started and not yet reaped, as the system lists them.

#include <sys/types.h>

#include <string>
#include <vector>

namespace pagewell::testing {

struct ChildProcess {
    pid_t pid = 0;
    std::string name;  // the system's short name: at most 15 bytes of the program's file name
};

std::vector<ChildProcess> child_processes();

}  // namespace pagewell::testing
