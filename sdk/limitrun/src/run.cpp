/*
 * Runs one prepared command to its end and returns both outputs and the status, or the limit or
 * failure that came first. The public function owns the child's id and wraps run_guarded, so that
 * a failed allocation still finds the process to kill. run_guarded checks the command, makes the
 * pipes, resolves the program and arms the stop before it forks, then hands our pipe ends to a
 * ChildWatch and waits. The child's id goes back to -1 before each reap there, so the outer
 * handler does not touch a process already taken back.
 */
#include "limitrun/run.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "command_line.hpp"
#include "spawn.hpp"
#include "watch.hpp"

namespace limitrun {
namespace {

using namespace detail;

bool set_nonblocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// At most one field is set: a program that exits with 3 gives code 3 and no signal, one ended by
// SIGKILL gives signal 9 and no code.
ExitStatus decode_status(int raw) {
    ExitStatus status;
    if (WIFEXITED(raw)) status.code = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
    return status;
}

// The child's standard descriptors and our ends of them. Without input the child reads
// /dev/null.
struct Plumbing {
    Pipe out;
    Pipe err;
    std::optional<Pipe> in;
    handles::UniqueFd nothing_to_read;

    int child_stdin() const { return in ? in->read.get() : nothing_to_read.get(); }
    // Once the child has its copies, ours would only keep its outputs from ending.
    void close_child_ends() {
        out.write.reset();
        err.write.reset();
        if (in) in->read.reset();
        nothing_to_read.reset();
    }
};

// Without input the Plumbing comes back with `nothing_to_read` still empty; run_guarded has to
// fill it before the child starts.
std::expected<Plumbing, std::error_code> make_pipes(bool with_input) {
    auto out = make_pipe();
    if (!out) return std::unexpected(out.error());
    auto err = make_pipe();
    if (!err) return std::unexpected(err.error());
    Plumbing plumbing{std::move(*out), std::move(*err), std::nullopt, {}};
    if (with_input) {
        auto in = make_pipe();
        if (!in) return std::unexpected(in.error());
        plumbing.in = std::move(*in);
    }
    return plumbing;
}

// What is left of the input to write; nothing when there is none or the pipe cannot be made
// non-blocking.
InputFeed input_feed(Plumbing& plumbing, const std::optional<std::span<const std::uint8_t>>& input) {
    if (!plumbing.in) return {};
    InputFeed feed{std::move(plumbing.in->write), *input};
    // An empty input drops the write end here, so the child reads end of file at once. A blocking
    // end is not kept, because a full pipe would stall the loop while the child waits for us to
    // read its output.
    if (feed.pending.empty() || !set_nonblocking(feed.fd.get())) feed.fd.reset();
    return feed;
}

std::expected<CommandOutput, CommandLimitError> run_guarded(
    const PreparedCommand& command, std::optional<std::span<const std::uint8_t>> input,
    std::size_t stdout_limit, std::size_t stderr_limit, std::chrono::milliseconds time_limit,
    const std::stop_token& stop, pid_t& child) {
    // Taken before the preparation, so making pipes and finding the program count against the time
    // limit too.
    const auto deadline = Clock::now() + time_limit;
    const auto line = command_line(command);
    if (!line) return std::unexpected(line.error());
    auto plumbing = make_pipes(input.has_value());
    if (!plumbing) return std::unexpected(IoError{plumbing.error()});
    const auto program = resolve(command.program);
    if (!program) return std::unexpected(IoError{program.error()});
    if (!input) {
        plumbing->nothing_to_read = handles::UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!plumbing->nothing_to_read) return std::unexpected(IoError{errno_code(errno)});
    }
    // Declared before `watch`, which borrows its descriptor, and so destroyed after it.
    StopWake stop_wake;
    if (stop.stop_possible()) {
        if (stop.stop_requested()) return std::unexpected(Stopped{});
        if (auto failure = stop_wake.arm(stop)) return std::unexpected(IoError{*failure});
    }
    // getpid() is read before the fork: the child compares it with getppid() to notice a parent
    // that has already gone.
    const auto started = start_child(ChildPlan{program->c_str(), line->argv.data(), line->environment(),
                                               plumbing->child_stdin(), plumbing->out.write.get(),
                                               plumbing->err.write.get(), -1,
                                               address_space_for(command.address_space_limit),
                                               cpu_time_for(command.cpu_time_limit),
                                               command.ends_with_caller ? ::getpid() : 0});
    plumbing->close_child_ends();
    if (!started) return std::unexpected(IoError{started.error()});
    // From here on an exception leaves the id where the caller's handler can see it.
    child = *started;

    CommandOutput result;
    // The streams append straight into `result`, which therefore has to outlive the watch.
    ChildWatch watch(child,
                     {Stream{std::move(plumbing->out.read), &result.stdout_bytes, stdout_limit, "stdout"},
                      Stream{std::move(plumbing->err.read), &result.stderr_bytes, stderr_limit, "stderr"}},
                     input_feed(*plumbing, input), stop_wake.fd());
    if (std::optional<CommandLimitError> failure = watch.wait(deadline, stop)) {
        // Cleared before the kill, since a reaped id may be given to an unrelated process.
        kill_and_reap(std::exchange(child, -1));
        return std::unexpected(std::move(*failure));
    }
    // The watch has seen the exit by now, so this wait has a status to collect at once.
    result.status = decode_status(reap(std::exchange(child, -1)));
    return result;
}

}  // namespace

std::expected<CommandOutput, CommandLimitError> run_prepared_with_limits(
    const PreparedCommand& command, std::optional<std::span<const std::uint8_t>> input,
    std::size_t stdout_limit, std::size_t stderr_limit, std::chrono::milliseconds time_limit,
    std::stop_token stop) {
    pid_t child = -1;
    try {
        return run_guarded(command, input, stdout_limit, stderr_limit, time_limit, stop, child);
    } catch (const std::bad_alloc&) {
        // Output that cannot be held is a failed run; the program must not outlive it.
        if (child > 0) kill_and_reap(child);
        return std::unexpected(IoError{std::make_error_code(std::errc::not_enough_memory)});
    }
}

}  // namespace limitrun
