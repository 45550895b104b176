#pragma once

// Runs an external program under limits on its output and its running time.
// No shell is involved: the program and its arguments reach the process exactly as given.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace limitrun {

// One variable of the program's environment.
struct EnvironmentVariable {
    std::string name;  // not empty; holds no '=' and no NUL
    std::string value;  // holds no NUL
    friend bool operator==(const EnvironmentVariable&, const EnvironmentVariable&) = default;
};

// What to start. A program name without a slash is looked up on PATH.
struct PreparedCommand {
    std::string program;
    std::vector<std::string> args;  // without the program name itself
    // Set for the program on top of this process's environment, which it otherwise inherits
    // unchanged. A name given here replaces the inherited variable of that name; of two entries
    // with one name, the later counts.
    std::vector<EnvironmentVariable> environment = {};
    // The most address space the program may map, in bytes (its RLIMIT_AS, set before it
    // starts); none keeps this process's own limit. A program that reaches it sees its
    // allocations fail, and usually ends with a failure status or a signal.
    std::optional<std::uint64_t> address_space_limit = std::nullopt;
    // The most processor time the program may use, in whole seconds (its RLIMIT_CPU, soft and
    // hard alike, set before it starts); none keeps this process's own limit. Unlike the time
    // limit of the run, it holds without this process: a program that reaches it is killed by
    // the system.
    std::optional<std::chrono::seconds> cpu_time_limit = std::nullopt;
    // The program is killed when the thread that runs it ends, and so when this process ends in
    // any way, also by SIGKILL (PR_SET_PDEATHSIG). The run waits on the thread that started it,
    // so only the end of this process can set it off.
    bool ends_with_caller = false;
};

struct ExitStatus {
    std::optional<int> code;    // set when the process exited
    std::optional<int> signal;  // set when a signal ended it
    bool success() const { return code.has_value() && *code == 0; }
};

struct CommandOutput {
    std::vector<std::uint8_t> stdout_bytes;
    std::vector<std::uint8_t> stderr_bytes;
    ExitStatus status;
};

struct IoError {
    std::error_code error;  // not-found when the program does not exist
};
struct OutputLimit {
    std::string stream;  // "stdout" or "stderr"
};
struct Timeout {};
struct OtherFailure {
    std::string message;
};
struct Stopped {};  // the caller's stop token asked for it
using CommandLimitError = std::variant<IoError, OutputLimit, Timeout, OtherFailure, Stopped>;

// Without input the process reads /dev/null. Exactly `stdout_limit` (or `stderr_limit`) bytes
// are accepted; one more stops the process. On a limit or the time-out the whole process group
// is killed and reaped before this returns; so it is when `stop` is asked to stop, from any
// thread, while the program runs (or before it starts: then it never does). Safe to call from
// several threads at once.
std::expected<CommandOutput, CommandLimitError> run_prepared_with_limits(
    const PreparedCommand& command, std::optional<std::span<const std::uint8_t>> input,
    std::size_t stdout_limit, std::size_t stderr_limit, std::chrono::milliseconds time_limit,
    std::stop_token stop = {});

}  // namespace limitrun
