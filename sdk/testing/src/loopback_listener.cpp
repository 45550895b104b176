/*
 * Binds a socket to the loopback address, learns its port and makes the stop pipe, or throws if a
 * needed step fails. stop() later writes one byte to the pipe, which makes `stop_read` readable
 * and so wakes a thread polling it.
 */
#include "pagewell/testing/loopback_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace pagewell::testing::detail {

LoopbackListener LoopbackListener::open(const std::string& who, int socket_flags, int receive_buffer) {
    LoopbackListener out;
    out.listener = handles::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | socket_flags, 0));
    if (!out.listener) throw std::runtime_error("no socket for the " + who);
    // Set on the listener before it listens, since taken connections inherit the size from it.
    if (receive_buffer > 0) {
        ::setsockopt(out.listener.get(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int stop_pipe[2];
    // The port in `address` is 0, so bind picks a free one and getsockname writes it back. The
    // pipe comes last, so no later failure in this chain can leak its two raw descriptors.
    if (::bind(out.listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(out.listener.get(), 64) != 0 ||
        ::getsockname(out.listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stop_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("the " + who + " could not listen");
    }
    out.stop_read = handles::UniqueFd(stop_pipe[0]);
    out.stop_write = handles::UniqueFd(stop_pipe[1]);
    out.port = ntohs(address.sin_port);
    return out;
}

void LoopbackListener::stop() const {
    const char stop = 0;
    (void)!::write(stop_write.get(), &stop, 1);
}

}  // namespace pagewell::testing::detail
