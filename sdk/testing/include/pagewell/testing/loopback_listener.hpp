#pragma once

// What the fake servers share: a listening socket on 127.0.0.1 (a free port picked by the
// system) and a pipe that tells their thread to stop.

#include <cstdint>
#include <string>

#include "handles/unique_fd.hpp"

namespace pagewell::testing::detail {

struct LoopbackListener {
    handles::UniqueFd listener;
    handles::UniqueFd stop_read;
    handles::UniqueFd stop_write;
    std::uint16_t port = 0;

    // `socket_flags` are added to SOCK_STREAM | SOCK_CLOEXEC; a `receive_buffer` above 0 sets the
    // size of each taken connection's buffer. Throws when it cannot listen, naming `who`.
    static LoopbackListener open(const std::string& who, int socket_flags = 0, int receive_buffer = 0);

    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
    void stop() const;  // tells the thread polling `stop_read` to end
};

}  // namespace pagewell::testing::detail
