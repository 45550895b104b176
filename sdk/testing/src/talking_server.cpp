#include "pagewell/testing/talking_server.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace pagewell::testing {

namespace {

using Clock = std::chrono::steady_clock;

// No length and no chunks: the answer runs until the connection closes.
constexpr char kHead[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nConnection: close\r\n\r\n"
    // IPP 2.0, successful-ok, request 1, operation attributes, then printer attributes.
    "\x02\x00\x00\x00\x00\x00\x00\x01\x01\x04";

// The answer's byte at `offset`: the head, then one printer-name attribute after another, each
// with its own value, so nothing in the client can share their storage.
char answer_byte(std::size_t offset) {
    constexpr std::size_t head = sizeof kHead - 1;
    if (offset < head) return kHead[offset];
    // 0x42 name, 00 0c "printer-name", 00 10, 16 characters of value.
    constexpr char kName[] = "\x42\x00\x0cprinter-name\x00\x10";
    constexpr std::size_t name = sizeof kName - 1;
    constexpr std::size_t record = name + 16;
    const std::size_t n = (offset - head) / record;
    const std::size_t at = (offset - head) % record;
    if (at < name) return kName[at];
    const std::size_t digit = 15 - (at - name);  // the record's number, in hex, most significant first
    return "0123456789abcdef"[(n >> (4 * digit)) & 0xf];
}

}  // namespace

TalkingServer::TalkingServer(Pace pace, std::chrono::milliseconds interval)
    : pace_(pace), interval_(interval), net_(detail::LoopbackListener::open("talking server", SOCK_NONBLOCK)) {
    thread_ = std::thread([this] { serve(); });
}

TalkingServer::~TalkingServer() {
    net_.stop();
    thread_.join();
}

std::string TalkingServer::address() const { return net_.address(); }

std::size_t TalkingServer::connections() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

std::size_t TalkingServer::open_connections() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

std::size_t TalkingServer::bytes_sent() const {
    std::lock_guard lock(mutex_);
    return bytes_sent_;
}

// Sends what is due on `c`; a connection the peer closed is left with no descriptor.
void TalkingServer::talk(Connection& c) {
    char buffer[16384];
    std::size_t want = 1;
    if (pace_ == Pace::Endless) want = sizeof buffer;
    else if (Clock::now() < c.next_byte) return;
    for (std::size_t i = 0; i < want; ++i) buffer[i] = answer_byte(c.sent + i);
    const ssize_t put = ::send(c.fd.get(), buffer, want, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) c.fd = handles::UniqueFd();
        return;
    }
    c.sent += static_cast<std::size_t>(put);
    bytes_sent_ += static_cast<std::size_t>(put);
    c.next_byte = Clock::now() + interval_;
}

void TalkingServer::serve() {
    for (;;) {
        std::vector<pollfd> fds = {{net_.stop_read.get(), POLLIN, 0}, {net_.listener.get(), POLLIN, 0}};
        {
            std::lock_guard lock(mutex_);
            for (const Connection& c : open_) {
                fds.push_back({c.fd.get(), static_cast<short>(POLLIN | (pace_ == Pace::Endless ? POLLOUT : 0)), 0});
            }
        }
        const int wait_ms = pace_ == Pace::Trickle ? 10 : -1;
        if (::poll(fds.data(), fds.size(), wait_ms) < 0) continue;
        if (fds[0].revents != 0) return;
        std::lock_guard lock(mutex_);
        if (fds[1].revents & POLLIN) {
            handles::UniqueFd taken(::accept4(net_.listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (taken) {
                open_.push_back({std::move(taken), 0, Clock::now()});
                ++taken_;
            }
        }
        for (std::size_t k = 2; k < fds.size(); ++k) {
            Connection& c = open_[k - 2];
            if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
                char sink[4096];
                const ssize_t got = ::recv(c.fd.get(), sink, sizeof sink, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    c.fd = handles::UniqueFd();
                    continue;
                }
            }
            talk(c);
        }
        std::erase_if(open_, [](const Connection& c) { return !c.fd; });
    }
}

}  // namespace pagewell::testing
