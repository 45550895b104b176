/*
 * Accepts loopback connections and reads at most read_limit_ bytes from each without ever
 * answering, so a client stalls in its upload or in its wait for a reply. One thread runs serve
 * until the destructor stops and joins it, and mutex_ guards what it shares with the callers.
 * ScopedEnv separately sets an environment variable for one scope and then restores it.
 */
#include "pagewell/testing/silent_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace pagewell::testing {

SilentServer::SilentServer(std::size_t read_limit)
    // Small buffers, so that a stalled upload fills them with little data.
    : read_limit_(read_limit), net_(detail::LoopbackListener::open("silent server", 0, 4096)) {
    thread_ = std::thread([this] { serve(); });
}

SilentServer::~SilentServer() {
    net_.stop();
    thread_.join();
}

std::string SilentServer::address() const { return net_.address(); }

std::uint16_t SilentServer::port() const { return net_.port; }

std::size_t SilentServer::connections() const {
    std::lock_guard lock(mutex_);
    // Entries are never removed, so connections that the peer has closed still count.
    return accepted_.size();
}

std::size_t SilentServer::bytes_read() const {
    std::lock_guard lock(mutex_);
    return bytes_read_;
}

void SilentServer::serve() {
    std::vector<std::size_t> read_so_far;  // per accepted connection
    for (;;) {
        std::vector<pollfd> fds = {{net_.stop_read.get(), POLLIN, 0}, {net_.listener.get(), POLLIN, 0}};
        std::vector<std::size_t> which;  // index into accepted_ of each further entry
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < accepted_.size(); ++i) {
                // A connection at the limit is left out of the poll but stays open, so what the
                // peer sends next backs up in the socket buffers.
                if (read_so_far[i] < read_limit_) {
                    fds.push_back({accepted_[i].get(), POLLIN, 0});
                    which.push_back(i);
                }
            }
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents != 0) return;
        if (fds[1].revents & POLLIN) {
            handles::UniqueFd connection(::accept4(net_.listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection) {
                std::lock_guard lock(mutex_);
                accepted_.push_back(std::move(connection));
                read_so_far.push_back(0);
            }
        }
        for (std::size_t k = 0; k < which.size(); ++k) {
            // Entry k + 2 belongs to which[k], as the stop and listener descriptors come first. A
            // connection accepted in this round is polled from the next one on.
            if (!(fds[k + 2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const std::size_t i = which[k];
            char buffer[4096];
            // With a limit of 5000 and 4096 bytes read so far, want is 904, so the total cannot
            // pass the limit.
            const std::size_t want = std::min(sizeof buffer, read_limit_ - read_so_far[i]);
            const ssize_t got = ::read(fds[k + 2].fd, buffer, want);
            std::lock_guard lock(mutex_);
            // A closed connection counts as read out, so it is not polled again.
            read_so_far[i] = got > 0 ? read_so_far[i] + static_cast<std::size_t>(got) : read_limit_;
            if (got > 0) bytes_read_ += static_cast<std::size_t>(got);
        }
    }
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    // The old value is copied because setenv may invalidate the pointer. had_ tells a variable
    // that was empty from one that was unset and must be removed again.
    if (const char* old = std::getenv(name_.c_str())) {
        had_ = true;
        old_ = old;
    }
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
    else ::unsetenv(name_.c_str());
}

}  // namespace pagewell::testing
