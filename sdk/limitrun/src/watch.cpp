/*
 * Waits on a running child with one poll loop that drains its outputs, feeds its input and notices
 * its exit, the deadline and a stop. ChildWatch::wait checks the stop and the clock, then
 * poll_once gathers the descriptors still open, sleeps, and passes the ready ones on to be read or
 * written. A stream is finished once its descriptor is empty, and the loop ends when the streams
 * and the process are all done. StopWake turns a stop token into an eventfd, so a request from
 * another thread interrupts the sleep.
 */
#include "watch.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "spawn.hpp"

namespace limitrun::detail {
namespace {

// WNOWAIT leaves the child unreaped, so its id stays good for a later group kill. For a child
// still running, WNOHANG makes waitid return 0 with si_pid 0, hence the comparison. ECHILD counts
// as exited: there is nothing left to wait for.
bool has_exited(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno == ECHILD;
    }
    return info.si_pid == pid;
}

enum class Role { Stdout, Stderr, Input, Exit, Stop };

// What one poll waits on, and what each descriptor stands for.
struct Waits {
    // Five slots suffice: two outputs, the input, the exit and the stop, each added at most once
    // per poll.
    std::array<pollfd, 5> fds{};
    std::array<Role, 5> roles{};
    nfds_t count = 0;

    void add(int fd, short events, Role role) {
        fds[count] = pollfd{fd, events, 0};
        roles[count++] = role;
    }
};

// Blocks SIGPIPE on this thread while we feed the child's input, so a child that stops reading
// makes write() fail with EPIPE instead of ending our whole program. A SIGPIPE our writes raised
// is taken back before the old mask returns.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipe_set_);
        sigaddset(&pipe_set_, SIGPIPE);
        // Looked up before blocking: a SIGPIPE already pending at this point is not from our
        // writes and is left alone.
        was_pending_ = sigpipe_pending();
        active_ = pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_) == 0;
    }
    ~SigpipeGuard() {
        if (!active_) return;
        if (!was_pending_ && sigpipe_pending()) {
            timespec zero{0, 0};
            // The zero timeout takes the signal without waiting. Left pending, it would be
            // delivered as soon as the mask is restored.
            sigtimedwait(&pipe_set_, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    static bool sigpipe_pending() {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        return sigismember(&pending, SIGPIPE) == 1;
    }

    sigset_t pipe_set_;
    sigset_t old_;
    bool was_pending_ = false;
    bool active_ = false;
};

}  // namespace

// Makes the eventfd readable. Nothing here reads the counter back, so it stays readable for later
// polls.
void StopSignal::operator()() const noexcept {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t told = ::write(fd, &one, sizeof one);
}

std::optional<std::error_code> StopWake::arm(const std::stop_token& stop) {
    fd_ = handles::UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!fd_) return errno_code(errno);
    // A stop already requested runs the callback inside this call, so the descriptor has to exist
    // first.
    on_stop_.emplace(stop, StopSignal{fd_.get()});
    return std::nullopt;
}

ChildWatch::ChildWatch(pid_t pid, std::array<Stream, 2> streams, InputFeed input, int stop_fd)
    : pid_(pid),
      streams_(std::move(streams)),
      input_(std::move(input)),
      exit_fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))),
      stop_fd_(stop_fd) {}

// An exit alone is not enough: a helper the program left behind may still hold an output open.
// Closed outputs are not enough either while the program runs.
bool ChildWatch::busy() const { return streams_[0].fd || streams_[1].fd || input_.fd || !exited_; }

std::optional<CommandLimitError> ChildWatch::wait(Clock::time_point deadline, const std::stop_token& stop) {
    std::optional<SigpipeGuard> sigpipe_guard;
    if (input_.fd) sigpipe_guard.emplace();
    while (busy()) {
        if (stop.stop_requested()) return Stopped{};
        const auto now = Clock::now();
        if (now >= deadline) return Timeout{};
        // Rounded up: 0.4 ms left becomes a wait of 1 ms, where rounding down would give 0 and
        // spin until the deadline.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        // Without a process descriptor the exit is noticed by looking now and then.
        int wait_ms = static_cast<int>(std::min<long long>(remaining, 1000000));
        if (!exited_ && !exit_fd_) wait_ms = std::min(wait_ms, 20);
        if (std::optional<CommandLimitError> failure = poll_once(wait_ms)) return failure;
        if (!exited_ && !exit_fd_) exited_ = has_exited(pid_);
    }
    return std::nullopt;
}

std::optional<CommandLimitError> ChildWatch::poll_once(int wait_ms) {
    Waits waits;
    if (streams_[0].fd) waits.add(streams_[0].fd.get(), POLLIN, Role::Stdout);
    if (streams_[1].fd) waits.add(streams_[1].fd.get(), POLLIN, Role::Stderr);
    if (input_.fd) waits.add(input_.fd.get(), POLLOUT, Role::Input);
    if (!exited_ && exit_fd_) waits.add(exit_fd_.get(), POLLIN, Role::Exit);
    if (stop_fd_ >= 0) waits.add(stop_fd_, POLLIN, Role::Stop);

    if (::poll(waits.fds.data(), waits.count, wait_ms) < 0) {
        // An interrupted poll is not a failure; the caller works out the remaining time afresh and
        // polls again.
        if (errno == EINTR) return std::nullopt;
        return IoError{errno_code(errno)};
    }
    for (nfds_t i = 0; i < waits.count; ++i) {
        // POLLHUP and POLLERR arrive unasked and must reach the handlers too, whose read or write
        // then finds the end or the error. Skipping them would make poll return at once, over and
        // over.
        if (waits.fds[i].revents == 0) continue;
        switch (waits.roles[i]) {
            case Role::Stdout:
            case Role::Stderr:
                if (auto failure = read_from(streams_[waits.roles[i] == Role::Stdout ? 0 : 1])) return failure;
                break;
            case Role::Input:
                feed_input();
                break;
            case Role::Exit:
                exited_ = true;
                break;
            case Role::Stop:
                return Stopped{};
        }
    }
    return std::nullopt;
}

std::optional<CommandLimitError> ChildWatch::read_from(Stream& stream) {
    const ssize_t n = ::read(stream.fd.get(), buffer_.data(), buffer_.size());
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return std::nullopt;
        return IoError{errno_code(errno)};
    }
    if (n == 0) {
        stream.fd.reset();
        return std::nullopt;
    }
    stream.sink->insert(stream.sink->end(), buffer_.begin(), buffer_.begin() + n);
    // Checked after the append: with a limit of 200000, exactly 200000 bytes pass and one more
    // fails. The sink can overshoot by at most one buffer.
    if (stream.sink->size() > stream.limit) return OutputLimit{stream.name};
    return std::nullopt;
}

void ChildWatch::feed_input() {
    const std::size_t most = std::min<std::size_t>(input_.pending.size(), 65536);
    const ssize_t n = ::write(input_.fd.get(), input_.pending.data(), most);
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return;
        // The program stopped reading its input; that is its business, not a failure.
        input_.fd.reset();
        return;
    }
    // A write may take only a part: of 100000 bytes pending, 65536 taken leave 34464 for the next
    // round. Closing after the last byte gives the program its end of file.
    input_.pending = input_.pending.subspan(static_cast<std::size_t>(n));
    if (input_.pending.empty()) input_.fd.reset();
}

}  // namespace limitrun::detail
