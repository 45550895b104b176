#include "spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace limitrun::detail {
namespace {

// `fd` as descriptor `target`, open across the exec.
bool place(int fd, int target) {
    if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

// The death signal is tied to the thread that forked, which waits on the child until it is
// reaped: it fires only when this whole process ends. A parent that ended before the signal was
// set can no longer send it, so the child then leaves by itself.
bool end_with_parent(pid_t parent) {
    if (parent == 0) return true;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) return false;
    return ::getppid() == parent;
}

std::optional<rlimit> capped(rlim_t wanted, int resource) {
    rlimit current{};
    if (::getrlimit(resource, &current) != 0) current.rlim_max = RLIM_INFINITY;
    if (current.rlim_max != RLIM_INFINITY) wanted = std::min(wanted, current.rlim_max);
    return rlimit{wanted, wanted};
}

[[noreturn]] void become_child(const ChildPlan& plan) {
    // Its own process group, so a limit stops whatever the program started as well.
    bool ready = end_with_parent(plan.ends_with) && ::setpgid(0, 0) == 0;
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
    // Soft and hard limit alike: the system kills at once instead of sending SIGXCPU first.
    if (ready && plan.cpu_time) ready = ::setrlimit(RLIMIT_CPU, &*plan.cpu_time) == 0;
    if (ready) ::execve(plan.path, plan.argv, plan.envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t told = ::write(plan.report_fd, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

std::error_code errno_code(int e) { return {e, std::generic_category()}; }

std::expected<Pipe, std::error_code> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno_code(errno));
    return Pipe{handles::UniqueFd(fds[0]), handles::UniqueFd(fds[1])};
}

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

std::optional<rlimit> address_space_for(const std::optional<std::uint64_t>& bytes) {
    if (!bytes) return std::nullopt;
    return capped(static_cast<rlim_t>(*bytes), RLIMIT_AS);
}

std::optional<rlimit> cpu_time_for(const std::optional<std::chrono::seconds>& seconds) {
    if (!seconds) return std::nullopt;
    // Zero seconds would mean no processor time at all; the system treats it as one.
    return capped(static_cast<rlim_t>(std::max<std::chrono::seconds::rep>(seconds->count(), 1)), RLIMIT_CPU);
}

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

}  // namespace limitrun::detail
