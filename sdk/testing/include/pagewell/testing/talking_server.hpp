#pragma once

// A print server on 127.0.0.1 that never stops talking, so no silence limit ever ends a call to
// it. Every connection gets the start of an IPP answer ("200 OK", then an answer of unbounded
// length) whatever it asked: `Trickle` sends it one byte per interval, `Endless` as fast as the
// connection takes it and without end. What a connection sends is read and dropped. A
// connection is closed when its peer closes it, and all of them when the server is destroyed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "handles/unique_fd.hpp"
#include "pagewell/testing/loopback_listener.hpp"

namespace pagewell::testing {

class TalkingServer {
public:
    enum class Pace { Trickle, Endless };

    explicit TalkingServer(Pace pace, std::chrono::milliseconds interval = std::chrono::seconds(1));
    ~TalkingServer();
    TalkingServer(const TalkingServer&) = delete;
    TalkingServer& operator=(const TalkingServer&) = delete;

    // "127.0.0.1:PORT", the form the print client library reads from CUPS_SERVER.
    std::string address() const;
    // Connections taken so far, those still open, and the bytes sent on all of them.
    std::size_t connections() const;
    std::size_t open_connections() const;
    std::size_t bytes_sent() const;

private:
    struct Connection {
        handles::UniqueFd fd;
        std::size_t sent = 0;
        std::chrono::steady_clock::time_point next_byte;
    };
    void serve();
    void talk(Connection& c);

    Pace pace_;
    std::chrono::milliseconds interval_;
    detail::LoopbackListener net_;
    mutable std::mutex mutex_;
    std::vector<Connection> open_;
    std::size_t taken_ = 0;
    std::size_t bytes_sent_ = 0;
    std::thread thread_;
};

}  // namespace pagewell::testing
