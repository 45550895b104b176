#pragma once

// The command as execve takes it: checked for what cannot reach a program intact, before anything
// is started.

#include <expected>
#include <string>
#include <vector>

#include "limitrun/run.hpp"

namespace limitrun::detail {

// Moving one keeps its pointers good: they point into the vectors' own heap blocks.
struct CommandLine {
    std::vector<char*> argv;  // the program name, the arguments, a null; pointing into the command
    // The command's variables laid over this process's environment; empty when it sets none.
    std::vector<std::string> environment_storage;
    std::vector<char*> envp;

    // The environment the child gets.
    char* const* environment() const;
};

// Refuses an empty program name, a NUL in it or in an argument, and a malformed variable. The
// result points into `command`, which must outlive it.
std::expected<CommandLine, OtherFailure> command_line(const PreparedCommand& command);

}  // namespace limitrun::detail
