#pragma once

// A print server that takes connections on 127.0.0.1 and then never answers: it reads at most
// `read_limit` bytes of each connection and then stops reading, holding every connection open
// until it is destroyed. With a read limit of 0 nothing is read at all; a large request, such
// as a document being uploaded, then stalls once the connection's buffers are full.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "handles/unique_fd.hpp"
#include "pagewell/testing/loopback_listener.hpp"

namespace pagewell::testing {

class SilentServer {
public:
    explicit SilentServer(std::size_t read_limit = 0);
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::uint16_t port() const;
    // "127.0.0.1:PORT", the form the print client library reads from CUPS_SERVER.
    std::string address() const;
    // Connections taken so far, and bytes read from all of them.
    std::size_t connections() const;
    std::size_t bytes_read() const;

private:
    void serve();

    std::size_t read_limit_;
    detail::LoopbackListener net_;
    mutable std::mutex mutex_;
    std::vector<handles::UniqueFd> accepted_;
    std::size_t bytes_read_ = 0;
    std::thread thread_;
};

// Sets an environment variable for the life of this object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace pagewell::testing
