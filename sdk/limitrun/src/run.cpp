#include "limitrun/run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>
#include <optional>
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

// What the child does between fork and exec, all worked out beforehand: once forked, only
// async-signal-safe calls may run, since another thread may have held any lock at that moment.
struct ChildPlan {
    const char* path;
    char* const* argv;
    char* const* envp;
    int stdin_fd;
    int stdout_fd;
    int stderr_fd;
    int report_fd;  // close-on-exec: end of file tells the parent that the exec succeeded
    std::optional<rlimit> address_space;
};

// `fd` as descriptor `target`, open across the exec.
bool place(int fd, int target) {
    if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

[[noreturn]] void become_child(const ChildPlan& plan) {
    // Its own process group, so a limit stops whatever the program started as well.
    bool ready = ::setpgid(0, 0) == 0;
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &default_action, nullptr);  // some are not ours to set
    }
    sigset_t no_signals;
    sigemptyset(&no_signals);
    ready = ready && ::sigprocmask(SIG_SETMASK, &no_signals, nullptr) == 0;
    ready = ready && place(plan.stdin_fd, STDIN_FILENO) && place(plan.stdout_fd, STDOUT_FILENO) &&
            place(plan.stderr_fd, STDERR_FILENO);
    if (ready && plan.address_space) ready = ::setrlimit(RLIMIT_AS, &*plan.address_space) == 0;
    if (ready) ::execve(plan.path, plan.argv, plan.envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t told = ::write(plan.report_fd, &error, sizeof error);
    ::_exit(127);
}

// The file that runs for `program`: itself when it names a path, else the first executable of
// that name in a folder of PATH.
std::expected<std::string, std::error_code> resolve(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    const std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
    int error = ENOENT;
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string_view::npos) end = folders.size();
        const std::string_view folder = folders.substr(begin, end - begin);
        std::string candidate = folder.empty() ? program : std::string(folder) + "/" + program;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            error = EACCES;
        }
        begin = end + 1;
    }
    return std::unexpected(errno_code(error));
}

// The address-space limit for the child: never above this process's hard limit, which it
// could not raise.
std::optional<rlimit> address_space_for(const std::optional<std::uint64_t>& bytes) {
    if (!bytes) return std::nullopt;
    rlimit current{};
    if (::getrlimit(RLIMIT_AS, &current) != 0) current.rlim_max = RLIM_INFINITY;
    rlim_t limit = static_cast<rlim_t>(*bytes);
    if (current.rlim_max != RLIM_INFINITY) limit = std::min(limit, current.rlim_max);
    return rlimit{limit, limit};
}

// Forks and execs as `plan` says; the exec's failure, if any, comes back as an error.
std::expected<pid_t, std::error_code> start_child(ChildPlan plan) {
    auto report = make_pipe();
    if (!report) return std::unexpected(report.error());
    plan.report_fd = report->write.get();
    const pid_t pid = ::fork();
    if (pid < 0) return std::unexpected(errno_code(errno));
    if (pid == 0) become_child(plan);
    report->write.reset();
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report->read.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) {
        reap(pid);
        return std::unexpected(errno_code(error));
    }
    return pid;
}

// Wakes the waiting loop when the caller asks to stop.
struct StopSignal {
    int fd;
    void operator()() const noexcept {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t told = ::write(fd, &one, sizeof one);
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
    std::size_t stdout_limit, std::size_t stderr_limit, std::chrono::milliseconds time_limit,
    const std::stop_token& stop, pid_t& child) {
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

    auto program = resolve(command.program);
    if (!program) return std::unexpected(IoError{program.error()});
    Fd nothing_to_read;
    if (!in) {
        nothing_to_read = Fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!nothing_to_read.open()) return std::unexpected(IoError{errno_code(errno)});
    }
    Fd stop_fd;
    std::optional<std::stop_callback<StopSignal>> on_stop;
    if (stop.stop_possible()) {
        if (stop.stop_requested()) return std::unexpected(Stopped{});
        stop_fd = Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!stop_fd.open()) return std::unexpected(IoError{errno_code(errno)});
        on_stop.emplace(stop, StopSignal{stop_fd.get()});
    }

    std::optional<SigpipeGuard> sigpipe_guard;
    if (in) sigpipe_guard.emplace();

    auto started = start_child(ChildPlan{program->c_str(), argv.data(), envp.empty() ? environ : envp.data(),
                                         in ? in->read.get() : nothing_to_read.get(), out->write.get(),
                                         err->write.get(), -1, address_space_for(command.address_space_limit)});
    out->write.reset();
    err->write.reset();
    if (in) in->read.reset();
    nothing_to_read.reset();
    if (!started) return std::unexpected(IoError{started.error()});
    const pid_t pid = *started;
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
        if (stop.stop_requested()) return fail(Stopped{});
        const auto now = Clock::now();
        if (now >= deadline) return fail(Timeout{});
        auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();

        std::array<pollfd, 5> fds{};
        std::array<int, 5> role{};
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
        if (stop_fd.open()) {
            fds[count] = pollfd{stop_fd.get(), POLLIN, 0};
            role[count++] = 4;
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
            } else if (role[i] == 3) {
                exited = true;
            } else {
                return fail(Stopped{});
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
