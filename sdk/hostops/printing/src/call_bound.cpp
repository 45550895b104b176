#include "call_bound.hpp"

// Kept apart from the print library's headers: the kernel's own TCP header, which knows the
// bytes received, clashes with the C library's one that those pull in.

#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "handles/unique_fd.hpp"
#include "hostops/printing/timeouts.hpp"

namespace hostops::printing::detail {

using Clock = CallBound::Clock;

enum class Cut { None, TooSlow, TooLarge };

struct CallBound::Entry {
    // A duplicate of the connection's descriptor: shutting it down reaches the library's socket,
    // and it stays ours, so the number can never be closed and reused by someone else meanwhile.
    handles::UniqueFd socket;
    Clock::time_point deadline;
    std::size_t max_bytes = 0;
    std::optional<std::uint64_t> received_at_start;  // TCP only: the kernel counts what arrived
    std::uint64_t received = 0;                       // at the last look
    Clock::time_point looked;
    Clock::time_point next_look;
    std::atomic<Cut> cut{Cut::None};
};

namespace {

// How often the bytes received are looked at while a call runs: soon after it starts, at most
// this far apart while little arrives, and more often as an answer streams in fast, so that
// even one at the speed of the loopback overshoots the limit only a little.
constexpr auto kFirstLook = std::chrono::milliseconds(1);
constexpr auto kMostApart = std::chrono::milliseconds(20);

// When to look at `e` again, given what arrived since the last look.
Clock::time_point next_look(const CallBound::Entry& e, std::uint64_t received, Clock::time_point now) {
    const std::uint64_t grew = received - e.received;
    if (grew == 0 || received >= e.max_bytes) return now + kMostApart;
    // Half the time the rest of the limit takes to arrive at this rate.
    const auto since = now - e.looked;
    const auto to_limit = since * static_cast<double>(e.max_bytes - received) / static_cast<double>(grew) / 2;
    return now + std::clamp(std::chrono::duration_cast<Clock::duration>(to_limit), Clock::duration(kFirstLook),
                            Clock::duration(kMostApart));
}

std::optional<std::uint64_t> bytes_received(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
    if (length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return std::nullopt;
    return info.tcpi_bytes_received;
}

class Watch {
public:
    bool add(const std::shared_ptr<CallBound::Entry>& entry) {
        std::lock_guard lock(mutex_);
        if (!running_) {
            try {
                std::thread([this] { run(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
            running_ = true;
        }
        entries_.push_back(entry);
        changed_.notify_one();
        return true;
    }

    void remove(const CallBound::Entry* entry) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const auto& e) { return e.get() == entry; });
        changed_.notify_one();
    }

    void extend(CallBound::Entry& entry, Clock::time_point deadline) {
        std::lock_guard lock(mutex_);
        entry.deadline = std::max(entry.deadline, deadline);
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "vask-print-watch");
        std::unique_lock lock(mutex_);
        while (!entries_.empty()) {
            const auto now = Clock::now();
            auto next = now + std::chrono::hours(1);
            for (const auto& e : entries_) {
                if (e->cut != Cut::None) continue;
                Cut cut = Cut::None;
                if (now >= e->deadline) cut = Cut::TooSlow;
                else if (e->received_at_start && now >= e->next_look) {
                    const auto total = bytes_received(e->socket.get());
                    const std::uint64_t received = total ? *total - *e->received_at_start : e->received;
                    if (received > e->max_bytes) cut = Cut::TooLarge;
                    e->next_look = next_look(*e, received, now);
                    e->received = received;
                    e->looked = now;
                }
                if (e->received_at_start) next = std::min(next, e->next_look);
                if (cut != Cut::None) {
                    // Told before the call can notice, so that it fails with the reason.
                    e->cut = cut;
                    // Reading only: a write into a socket shut for writing would raise SIGPIPE in
                    // the library, which does not guard its sends against it.
                    ::shutdown(e->socket.get(), SHUT_RD);
                    continue;
                }
                next = std::min(next, e->deadline);
            }
            changed_.wait_until(lock, next);
        }
        running_ = false;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<CallBound::Entry>> entries_;
    bool running_ = false;
};

Watch& watch() {
    static Watch* w = new Watch;  // never destroyed: a detached thread may still use it at exit
    return *w;
}

}  // namespace

CallBound::CallBound(int socket, Clock::time_point deadline, std::size_t max_bytes) {
    auto entry = std::make_shared<Entry>();
    entry->socket = handles::UniqueFd(::fcntl(socket, F_DUPFD_CLOEXEC, 0));
    if (!entry->socket) return;
    entry->deadline = deadline;
    entry->max_bytes = max_bytes;
    entry->received_at_start = bytes_received(entry->socket.get());
    entry->looked = Clock::now();
    entry->next_look = entry->looked + kFirstLook;
    if (watch().add(entry)) entry_ = std::move(entry);
}

CallBound::~CallBound() {
    if (entry_) watch().remove(entry_.get());
}

void CallBound::extend_to(Clock::time_point deadline) {
    if (entry_) watch().extend(*entry_, deadline);
}

std::optional<std::string_view> CallBound::cut_off() const {
    if (!entry_) return std::nullopt;
    switch (entry_->cut.load()) {
        case Cut::TooSlow: return kServerTooSlow;
        case Cut::TooLarge: return kAnswerTooLarge;
        case Cut::None: break;
    }
    return std::nullopt;
}

}  // namespace hostops::printing::detail
