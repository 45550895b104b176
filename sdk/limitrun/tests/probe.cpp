// Test helper: does what its arguments say, in order.
//   out N / err N     write N bytes of 'x' to standard output / error
//   echo-stdin        copy standard input to standard output
//   fds               print every open descriptor number above 2, one a line
//   environ           print every environment entry, each followed by a NUL byte
//   sleep MS          sleep
//   spawn-sleeper PIDFILE   start a child that sleeps 600 s, write its pid to PIDFILE
//   touch FILE        create FILE
//   write-pid FILE    write its own process id to FILE
//   spin              use the processor without end
//   close-out         close standard output and error
//   alloc MB          take MB mebibytes and touch every page; exit 93 when that is refused
//   exit N            exit with status N
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w <= 0) return;
        data += w;
        n -= static_cast<size_t>(w);
    }
}

void write_x(int fd, long n) {
    std::vector<char> chunk(65536, 'x');
    while (n > 0) {
        size_t part = static_cast<size_t>(std::min<long>(n, static_cast<long>(chunk.size())));
        write_all(fd, chunk.data(), part);
        n -= static_cast<long>(part);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string op = argv[i];
        const char* arg = i + 1 < argc ? argv[i + 1] : "0";
        if (op == "out") {
            write_x(1, std::atol(arg));
            ++i;
        } else if (op == "err") {
            write_x(2, std::atol(arg));
            ++i;
        } else if (op == "echo-stdin") {
            char buf[65536];
            ssize_t n;
            while ((n = ::read(0, buf, sizeof buf)) > 0) write_all(1, buf, static_cast<size_t>(n));
        } else if (op == "fds") {
            DIR* dir = ::opendir("/proc/self/fd");
            if (dir == nullptr) return 90;
            int own = ::dirfd(dir);
            std::string list;
            while (dirent* e = ::readdir(dir)) {
                if (e->d_name[0] == '.') continue;
                int fd = std::atoi(e->d_name);
                if (fd > 2 && fd != own) list += std::to_string(fd) + "\n";
            }
            ::closedir(dir);
            write_all(1, list.data(), list.size());
        } else if (op == "environ") {
            for (char** e = environ; *e != nullptr; ++e) write_all(1, *e, std::strlen(*e) + 1);
        } else if (op == "sleep") {
            ::usleep(static_cast<useconds_t>(std::atol(arg)) * 1000);
            ++i;
        } else if (op == "spawn-sleeper") {
            pid_t child = ::fork();
            if (child == 0) {
                ::sleep(600);
                _exit(0);
            }
            FILE* f = std::fopen(arg, "w");
            if (f == nullptr) return 91;
            std::fprintf(f, "%d\n", static_cast<int>(child));
            std::fclose(f);
            ++i;
        } else if (op == "touch") {
            FILE* f = std::fopen(arg, "w");
            if (f == nullptr) return 92;
            std::fclose(f);
            ++i;
        } else if (op == "write-pid") {
            FILE* f = std::fopen(arg, "w");
            if (f == nullptr) return 94;
            std::fprintf(f, "%d\n", static_cast<int>(::getpid()));
            std::fclose(f);
            ++i;
        } else if (op == "spin") {
            volatile unsigned long n = 0;
            for (;;) n = n + 1;
        } else if (op == "close-out") {
            ::close(1);
            ::close(2);
        } else if (op == "alloc") {
            const std::size_t bytes = static_cast<std::size_t>(std::atol(arg)) << 20;
            void* block = std::malloc(bytes);
            if (block == nullptr) return 93;
            std::memset(block, 1, bytes);
            std::free(block);
            ++i;
        } else if (op == "exit") {
            return std::atoi(arg);
        } else if (op == "kill-self") {
            ::raise(SIGKILL);
        }
    }
    return 0;
}
