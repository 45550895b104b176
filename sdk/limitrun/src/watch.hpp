#pragma once

// Waiting on a started program: reading its output under the caps, feeding its input, and
// noticing its exit, the deadline and the caller's stop, whichever comes first.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <system_error>
#include <vector>

#include "handles/unique_fd.hpp"
#include "limitrun/run.hpp"

namespace limitrun::detail {

using Clock = std::chrono::steady_clock;

// One of the program's outputs, collected into `sink` up to `limit` bytes.
struct Stream {
    handles::UniqueFd fd;
    std::vector<std::uint8_t>* sink;
    std::size_t limit;
    const char* name;
};

// The program's input: the bytes not yet written, through a non-blocking pipe.
struct InputFeed {
    handles::UniqueFd fd;
    std::span<const std::uint8_t> pending;
};

// Wakes the waiting loop when the caller asks to stop.
struct StopSignal {
    int fd;
    void operator()() const noexcept;
};

// The caller's stop as a descriptor the loop can wait on; nothing when the token can never stop.
class StopWake {
public:
    StopWake() = default;
    StopWake(const StopWake&) = delete;
    StopWake& operator=(const StopWake&) = delete;
    // Absent when armed; the descriptor's failure otherwise.
    std::optional<std::error_code> arm(const std::stop_token& stop);
    int fd() const { return fd_.get(); }

private:
    handles::UniqueFd fd_;
    std::optional<std::stop_callback<StopSignal>> on_stop_;  // after fd_: gone before it closes
};

class ChildWatch {
public:
    // `stop_fd` is the StopWake's, or -1.
    ChildWatch(pid_t pid, std::array<Stream, 2> streams, InputFeed input, int stop_fd);

    // Until both outputs have ended, the input is written or refused and the program has exited;
    // the error when a limit, the deadline or the stop came first. The program is not reaped.
    std::optional<CommandLimitError> wait(Clock::time_point deadline, const std::stop_token& stop);

private:
    bool busy() const;
    std::optional<CommandLimitError> poll_once(int wait_ms);
    std::optional<CommandLimitError> read_from(Stream& stream);
    void feed_input();

    pid_t pid_;
    std::array<Stream, 2> streams_;
    InputFeed input_;
    handles::UniqueFd exit_fd_;  // the process descriptor; without one the exit is looked for now and then
    int stop_fd_;
    bool exited_ = false;
    std::array<char, 65536> buffer_;
};

}  // namespace limitrun::detail
