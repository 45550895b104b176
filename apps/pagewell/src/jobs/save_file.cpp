#include "jobs/save_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "handles/unique_fd.hpp"
#include "handles/write_all.hpp"

namespace pagewell::jobs {
namespace {

namespace fs = std::filesystem;

bool sync_fully(int fd) {
    for (;;) {
        if (::fsync(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Where the bytes will end up and what the file there is now.
struct Destination {
    fs::path file;                      // the name the finished file takes
    std::optional<struct stat> existing;  // the regular file it replaces, if any
};

// A link is followed to the file it names, so that saving over a link updates that file and the
// link stays. Anything but a regular file or a missing one is refused before anything is
// opened: opening a FIFO or a device could block the job or write somewhere unintended.
std::optional<Destination> destination_of(fs::path target) {
    constexpr int kMaxLinks = 40;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno != ENOENT) return std::nullopt;
            return Destination{std::move(target), std::nullopt};
        }
        if (S_ISREG(info.st_mode)) return Destination{std::move(target), info};
        if (!S_ISLNK(info.st_mode)) return std::nullopt;
        std::error_code error;
        fs::path named = fs::read_symlink(target, error);
        if (error) return std::nullopt;
        target = named.is_absolute() ? std::move(named) : target.parent_path() / named;
    }
    return std::nullopt;
}

fs::path folder_of(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// A new, empty file beside the destination that nobody else has open: created exclusively,
// 0600 before the umask.
struct Temporary {
    handles::UniqueFd fd;
    fs::path path;
};

std::optional<Temporary> create_temporary(const fs::path& folder) {
    std::string pattern = (folder / ".pagewell-save-XXXXXX").string();
    int fd = -1;
    do {
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    return Temporary{handles::UniqueFd(fd), fs::path(pattern)};
}

// The replacement takes the old file's permission bits, and its owner where this process may
// give it. Both are best effort: where the file system keeps neither (a memory card's), the new
// file stays 0600 and this process's own, which exposes nothing and loses no data.
void take_attributes(int fd, const struct stat& old) {
    (void)::fchmod(fd, old.st_mode & 07777);
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        (void)::fchown(fd, old.st_uid, old.st_gid);
        // fchown may clear set-id bits; put the permission bits back as they were.
        (void)::fchmod(fd, old.st_mode & 07777);
    }
}

// The folder's entry for the renamed file reaches the device too; only the device failing to
// take it fails the save. A folder that cannot be synced at all (some file systems) or not be
// opened for reading (write-only for this user) is left as it is: the file is already in place
// with its own contents on the device.
bool sync_folder(const fs::path& folder) {
    int fd = -1;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    const handles::UniqueFd opened(fd);
    if (!opened) return true;
    return sync_fully(opened.get()) || errno == EINVAL || errno == ENOTSUP;
}

}  // namespace

bool write_file_synced(const fs::path& target, const model::SharedBytes& bytes) {
    std::optional<Destination> destination = destination_of(target);
    if (!destination) return false;
    const fs::path folder = folder_of(destination->file);
    std::optional<Temporary> temporary = create_temporary(folder);
    if (!temporary) return false;

    if (destination->existing) take_attributes(temporary->fd.get(), *destination->existing);
    bool ok = bytes == nullptr || handles::write_all(temporary->fd.get(), *bytes);
    ok = ok && sync_fully(temporary->fd.get());
    // A failed close after a good sync is still a failure here: the old file is not yet
    // replaced, so refusing costs nothing. Never retried: the descriptor is gone either way.
    ok = (temporary->fd.close() == 0 || errno == EINTR) && ok;
    ok = ok && ::rename(temporary->path.c_str(), destination->file.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary->path.c_str());
        return false;
    }
    return sync_folder(folder);
}

void save_scanned_file(MessageSender sender, fs::path target, model::SharedBytes bytes,
                       model::OutcomeTexts texts) {
    const bool ok = write_file_synced(target, bytes);
    send_outcome(sender, ok, std::move(texts));
}

}  // namespace pagewell::jobs
