#include "limitrun/run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <new>
#include <string_view>

extern char** environ;

namespace limitrun {
namespace {

using Clock = std::chrono::steady_clock;

std::error_code errno_code(int e) { return {e, std::generic_category()}; }

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

// Close-on-exec from the start: a program that another thread starts at the same moment must
// not inherit either end, or our reader would wait for its exit before seeing end of file.
std::expected<Pipe, std::error_code> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno_code(errno));
    return Pipe{Fd(fds[0]), Fd(fds[1])};
}

bool set_nonblocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Owns the spawn attributes and file actions so every early return releases them.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    bool actions_ready = false;
    bool attr_ready = false;
    ~SpawnSetup() {
        if (actions_ready) posix_spawn_file_actions_destroy(&actions);
        if (attr_ready) posix_spawnattr_destroy(&attr);
    }
};

// Blocks SIGPIPE on this thread while we feed the child's input, so a child that stops reading
// makes write() fail with EPIPE instead of ending our whole program.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipe_set_);
        sigaddset(&pipe_set_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        active_ = pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_) == 0;
    }
    ~SigpipeGuard() {
        if (!active_) return;
        if (!was_pending_) {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                timespec zero{0, 0};
                sigtimedwait(&pipe_set_, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipe_set_;
    sigset_t old_;
    bool was_pending_ = false;
    bool active_ = false;
};

ExitStatus decode_status(int raw) {
    ExitStatus status;
    if (WIFEXITED(raw)) status.code = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
    return status;
}

int reap(pid_t pid) {
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    return raw;
}

// The leader is not reaped yet here, so its id still names our group and nobody else's.
void kill_and_reap(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    reap(pid);
}

bool has_exited(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno == ECHILD;
    }
    return info.si_pid == pid;
}

bool valid_variable(const EnvironmentVariable& v) {
    return !v.name.empty() && v.name.find_first_of(std::string_view("=\0", 2)) == std::string::npos &&
           v.value.find('\0') == std::string::npos;
}

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the command's variables laid over it. The strings live in
// `storage`; the returned pointers stay valid as long as it does.
std::vector<char*> environment_for(const std::vector<EnvironmentVariable>& extra, std::vector<std::string>& storage) {
    std::vector<char*> envp;
    auto overridden = [&extra](std::string_view name) {
        for (const auto& v : extra) {
            if (v.name == name) return true;
        }
        return false;
    };
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (!overridden(name_of(*e))) envp.push_back(*e);
    }
    storage.reserve(extra.size());
    for (std::size_t i = 0; i < extra.size(); ++i) {
        auto same_name = [&](const EnvironmentVariable& later) { return later.name == extra[i].name; };
        if (std::any_of(extra.begin() + static_cast<std::ptrdiff_t>(i) + 1, extra.end(), same_name)) continue;
        storage.push_back(extra[i].name + "=" + extra[i].value);
    }
    for (std::string& s : storage) envp.push_back(s.data());
    envp.push_back(nullptr);
    return envp;
}

struct Stream {
    Fd fd;
    std::vector<std::uint8_t>* sink;
    std::size_t limit;
    const char* name;
};

std::expected<CommandOutput, CommandLimitError> run_guarded(
    const PreparedCommand& command, std::optional<std::span<const std::uint8_t>> input,
    std::size_t stdout_limit, std::size_t stderr_limit, std::chrono::milliseconds time_limit, pid_t& child) {
    const auto deadline = Clock::now() + time_limit;

    if (command.program.empty()) return std::unexpected(OtherFailure{"no program was given"});
    std::vector<char*> argv;
    argv.reserve(command.args.size() + 2);
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& a : command.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (command.program.find('\0') != std::string::npos) {
        return std::unexpected(OtherFailure{"the program name holds a NUL byte"});
    }
    for (const std::string& a : command.args) {
        if (a.find('\0') != std::string::npos) {
            return std::unexpected(OtherFailure{"an argument holds a NUL byte"});
        }
    }
    for (const EnvironmentVariable& v : command.environment) {
        if (!valid_variable(v)) return std::unexpected(OtherFailure{"an environment variable is not valid"});
    }
    std::vector<std::string> environment_storage;
    std::vector<char*> envp;
    if (!command.environment.empty()) envp = environment_for(command.environment, environment_storage);

    auto out = make_pipe();
    if (!out) return std::unexpected(IoError{out.error()});
    auto err = make_pipe();
    if (!err) return std::unexpected(IoError{err.error()});
    std::optional<Pipe> in;
    if (input) {
        auto p = make_pipe();
        if (!p) return std::unexpected(IoError{p.error()});
        in = std::move(*p);
    }

    SpawnSetup setup;
    int rc = posix_spawn_file_actions_init(&setup.actions);
    if (rc != 0) return std::unexpected(IoError{errno_code(rc)});
    setup.actions_ready = true;
    rc = posix_spawnattr_init(&setup.attr);
    if (rc != 0) return std::unexpected(IoError{errno_code(rc)});
    setup.attr_ready = true;

    if (in) {
        rc = posix_spawn_file_actions_adddup2(&setup.actions, in->read.get(), STDIN_FILENO);
    } else {
        rc = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, out->write.get(), STDOUT_FILENO);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, err->write.get(), STDERR_FILENO);
    // Its own process group, so a limit stops whatever the program started as well.
    sigset_t no_signals;
    sigemptyset(&no_signals);
    sigset_t default_signals;
    sigfillset(&default_signals);
    sigdelset(&default_signals, SIGKILL);
    sigdelset(&default_signals, SIGSTOP);
    if (rc == 0) rc = posix_spawnattr_setpgroup(&setup.attr, 0);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attr, &no_signals);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attr, &default_signals);
    if (rc == 0) {
        rc = posix_spawnattr_setflags(&setup.attr,
                                      POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    if (rc != 0) return std::unexpected(IoError{errno_code(rc)});

    std::optional<SigpipeGuard> sigpipe_guard;
    if (in) sigpipe_guard.emplace();

    pid_t pid = -1;
    rc = posix_spawnp(&pid, command.program.c_str(), &setup.actions, &setup.attr, argv.data(),
                      envp.empty() ? environ : envp.data());
    out->write.reset();
    err->write.reset();
    if (in) in->read.reset();
    if (rc != 0) return std::unexpected(IoError{errno_code(rc)});
    child = pid;

    CommandOutput result;
    std::array<Stream, 2> streams{Stream{std::move(out->read), &result.stdout_bytes, stdout_limit, "stdout"},
                                  Stream{std::move(err->read), &result.stderr_bytes, stderr_limit, "stderr"}};
    Fd input_fd;
    std::span<const std::uint8_t> pending;
    if (in) {
        input_fd = std::move(in->write);
        pending = *input;
        if (pending.empty() || !set_nonblocking(input_fd.get())) input_fd.reset();
    }
    Fd exit_fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    bool exited = false;

    auto fail = [&](CommandLimitError e) -> std::expected<CommandOutput, CommandLimitError> {
        kill_and_reap(pid);
        child = -1;
        return std::unexpected(std::move(e));
    };

    std::array<char, 65536> buffer;
    while (streams[0].fd.open() || streams[1].fd.open() || input_fd.open() || !exited) {
        const auto now = Clock::now();
        if (now >= deadline) return fail(Timeout{});
        auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();

        std::array<pollfd, 4> fds{};
        std::array<int, 4> role{};
        nfds_t count = 0;
        for (int s = 0; s < 2; ++s) {
            if (!streams[s].fd.open()) continue;
            fds[count] = pollfd{streams[s].fd.get(), POLLIN, 0};
            role[count++] = s;
        }
        if (input_fd.open()) {
            fds[count] = pollfd{input_fd.get(), POLLOUT, 0};
            role[count++] = 2;
        }
        if (!exited && exit_fd.open()) {
            fds[count] = pollfd{exit_fd.get(), POLLIN, 0};
            role[count++] = 3;
        }
        // Without a process descriptor the exit is noticed by looking now and then.
        int wait_ms = static_cast<int>(std::min<long long>(remaining, 1000000));
        if (!exited && !exit_fd.open()) wait_ms = std::min(wait_ms, 20);

        int ready = ::poll(fds.data(), count, wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return fail(IoError{errno_code(errno)});
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (role[i] < 2) {
                Stream& s = streams[role[i]];
                ssize_t n = ::read(s.fd.get(), buffer.data(), buffer.size());
                if (n < 0) {
                    if (errno == EINTR || errno == EAGAIN) continue;
                    return fail(IoError{errno_code(errno)});
                }
                if (n == 0) {
                    s.fd.reset();
                    continue;
                }
                s.sink->insert(s.sink->end(), buffer.begin(), buffer.begin() + n);
                if (s.sink->size() > s.limit) return fail(OutputLimit{s.name});
            } else if (role[i] == 2) {
                ssize_t n = ::write(input_fd.get(), pending.data(), std::min<std::size_t>(pending.size(), 65536));
                if (n < 0) {
                    if (errno == EINTR || errno == EAGAIN) continue;
                    // The program stopped reading its input; that is its business, not a failure.
                    input_fd.reset();
                    continue;
                }
                pending = pending.subspan(static_cast<std::size_t>(n));
                if (pending.empty()) input_fd.reset();
            } else {
                exited = true;
            }
        }
        if (!exited && !exit_fd.open()) exited = has_exited(pid);
    }

    result.status = decode_status(reap(pid));
    child = -1;
    return result;
}

}  // namespace

std::expected<CommandOutput, CommandLimitError> run_prepared_with_limits(
    const PreparedCommand& command, std::optional<std::span<const std::uint8_t>> input,
    std::size_t stdout_limit, std::size_t stderr_limit, std::chrono::milliseconds time_limit) {
    pid_t child = -1;
    try {
        return run_guarded(command, input, stdout_limit, stderr_limit, time_limit, child);
    } catch (const std::bad_alloc&) {
        // Output that cannot be held is a failed run; the program must not outlive it.
        if (child > 0) kill_and_reap(child);
        return std::unexpected(IoError{std::make_error_code(std::errc::not_enough_memory)});
    }
}

}  // namespace limitrun
