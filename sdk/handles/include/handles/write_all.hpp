#pragma once

// All of a buffer to a blocking descriptor: a short write goes on where it stopped, an
// interrupted one is tried again.

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

namespace handles {

// False on the first write that fails for another reason; errno says which.
inline bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace handles
