#include "jobs/save_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pagewell::jobs {
namespace {

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool sync_fully(int fd) {
    for (;;) {
        if (::fsync(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

bool write_file_synced(const std::filesystem::path& target, const surface::SharedBytes& bytes) {
    int fd = -1;
    do {
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool written = bytes == nullptr || write_all(fd, bytes->data(), bytes->size());
    const bool synced = written && sync_fully(fd);
    // Closed on every path; once the sync has succeeded the contents are on the device, so a
    // complaint from close changes nothing about the outcome. Never retried: the descriptor is
    // gone even when close reports EINTR.
    ::close(fd);
    return synced;
}

void save_scanned_file(MessageSender sender, std::filesystem::path target, surface::SharedBytes bytes,
                       surface::OutcomeTexts texts) {
    const bool ok = write_file_synced(target, bytes);
    send_outcome(sender, ok, std::move(texts));
}

}  // namespace pagewell::jobs
