/*
 * Walks /proc and keeps each process whose stat line gives `parent` as its parent. The list is a
 * snapshot: a child can end right after it is read, and one that has ended but is not yet reaped
 * still appears.
 */
#include "pagewell/testing/child_processes.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pagewell::testing {

std::vector<ChildProcess> child_processes(pid_t parent) {
    if (parent == 0) parent = ::getpid();
    std::vector<ChildProcess> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string id = entry.path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;  // gone meanwhile
        // "pid (name) state ppid ...": the name may hold spaces and parentheses of its own.
        const auto open = line.find('(');
        // The last ')' ends the name: "7 (a) b) S 1" gives the name "a) b", and parsing goes on at
        // " S 1".
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t its_parent = 0;
        if (!(rest >> state >> its_parent) || its_parent != parent) continue;
        children.push_back({static_cast<pid_t>(std::stol(id)), line.substr(open + 1, close - open - 1)});
    }
    return children;
}

}  // namespace pagewell::testing
