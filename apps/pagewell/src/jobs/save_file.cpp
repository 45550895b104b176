#include "jobs/save_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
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

template <typename Call>
int retried(Call call) {
    int result = -1;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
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

// A name that must not be taken over: only a missing one will do.
std::optional<Destination> unused_destination(fs::path target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 || errno != ENOENT) return std::nullopt;
    return Destination{std::move(target), std::nullopt};
}

// The destination's folder, opened once: every later step names files relative to it, so a
// folder renamed or replaced by a link meanwhile changes nothing about where they go. A folder
// this user may not read (write-only) is still opened, only to name files in; it cannot be
// synced.
struct Folder {
    handles::UniqueFd fd;
    bool can_sync = false;
};

std::optional<Folder> open_folder(const fs::path& file) {
    fs::path path = file.parent_path();
    if (path.empty()) path = ".";
    int fd = retried([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); });
    if (fd >= 0) return Folder{handles::UniqueFd(fd), true};
    if (errno != EACCES) return std::nullopt;
    fd = retried([&] { return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return std::nullopt;
    return Folder{handles::UniqueFd(fd), false};
}

std::string random_name() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        // Unlikely; the exclusive creation still keeps two saves apart, and a taken name is
        // tried again with the next one.
        value = (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    }
    unsigned char bytes[6];
    for (unsigned char& b : bytes) {
        b = static_cast<unsigned char>(value);
        value >>= 8;
    }
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".pagewell-save-";
    for (unsigned char b : bytes) name += kLetters[b % (sizeof kLetters - 1)];
    return name;
}

// The new file that takes the bytes: 0600 before the umask, open to nobody else. Without a name
// (`name` empty) where the file system makes such files; else under a fresh hidden name.
struct Temporary {
    handles::UniqueFd fd;
    std::string name;
};

std::optional<Temporary> create_temporary(int folder, bool unnamed_allowed) {
    if (unnamed_allowed) {
        const int fd = retried([&] { return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
        if (fd >= 0) return Temporary{handles::UniqueFd(fd), {}};
    }
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = random_name();
        const int fd = retried([&] {
            return ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        });
        if (fd >= 0) return Temporary{handles::UniqueFd(fd), std::move(name)};
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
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

// Gives the unnamed file `fd` the name `name` in the folder; fails when that name is taken.
// Through /proc where it is mounted; else by the descriptor itself, which needs a privilege.
bool link_unnamed(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
    return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Moves the named temporary to `name` without replacing anything there; where the file system
// cannot rename so, a new link and the old one's removal do the same.
bool rename_unless_taken(int folder, const std::string& from, const std::string& name) {
    if (::renameat2(folder, from.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::linkat(folder, from.c_str(), folder, name.c_str(), 0) != 0) return false;
    (void)::unlinkat(folder, from.c_str(), 0);
    return true;
}

// Closes the descriptor; a failed close after a good sync is still a failure here, since
// nothing is replaced yet. Never retried: the descriptor is gone either way.
bool closed(handles::UniqueFd& fd) { return fd.close() == 0 || errno == EINTR; }

// Puts the whole, synced temporary in place as `name`. Whatever fails, no temporary is left.
bool place(Temporary& temporary, int folder, const std::string& name, ExistingFile existing) {
    if (temporary.name.empty()) {
        if (existing == ExistingFile::Keep) {
            // Linked straight under the name, which fails when it was taken meanwhile.
            if (!link_unnamed(temporary.fd.get(), folder, name)) return false;
            if (closed(temporary.fd)) return true;
            (void)::unlinkat(folder, name.c_str(), 0);
            return false;
        }
        // A link cannot replace a file, so the complete file gets a hidden name for the moment
        // of the rename.
        for (int attempt = 0; temporary.name.empty(); ++attempt) {
            std::string hidden = random_name();
            if (link_unnamed(temporary.fd.get(), folder, hidden)) {
                temporary.name = std::move(hidden);
            } else if (errno != EEXIST || attempt >= 100) {
                return false;
            }
        }
    }
    bool ok = closed(temporary.fd);
    if (ok) {
        ok = existing == ExistingFile::Keep
                 ? rename_unless_taken(folder, temporary.name, name)
                 : ::renameat(folder, temporary.name.c_str(), folder, name.c_str()) == 0;
    }
    if (!ok) (void)::unlinkat(folder, temporary.name.c_str(), 0);
    return ok;
}

// The folder's entry for the new file reaches the device too; only the device failing to take
// it fails the save. A folder that cannot be synced at all (some file systems) or not be opened
// for reading (write-only for this user) is left as it is: the file is already in place with
// its own contents on the device.
bool sync_folder(const Folder& folder) {
    if (!folder.can_sync) return true;
    return sync_fully(folder.fd.get()) || errno == EINVAL || errno == ENOTSUP;
}

}  // namespace

namespace detail {

bool write_file_synced(const fs::path& target, const model::SharedBytes& bytes, ExistingFile existing,
                       const SaveSteps& steps) {
    std::optional<Destination> destination =
        existing == ExistingFile::Keep ? unused_destination(target) : destination_of(target);
    if (!destination) return false;
    const std::string name = destination->file.filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    std::optional<Folder> folder = open_folder(destination->file);
    if (!folder) return false;
    std::optional<Temporary> temporary = create_temporary(folder->fd.get(), steps.unnamed_allowed);
    if (!temporary) return false;

    if (destination->existing) take_attributes(temporary->fd.get(), *destination->existing);
    bool ok = bytes == nullptr || handles::write_all(temporary->fd.get(), *bytes);
    ok = ok && sync_fully(temporary->fd.get());
    if (!ok) {
        // An unnamed temporary goes with its descriptor.
        if (!temporary->name.empty()) (void)::unlinkat(folder->fd.get(), temporary->name.c_str(), 0);
        return false;
    }
    if (steps.before_placing) steps.before_placing();
    return place(*temporary, folder->fd.get(), name, existing) && sync_folder(*folder);
}

}  // namespace detail

bool write_file_synced(const fs::path& target, const model::SharedBytes& bytes, ExistingFile existing) {
    return detail::write_file_synced(target, bytes, existing, {});
}

void save_scanned_file(MessageSender sender, fs::path target, model::SharedBytes bytes, model::OutcomeTexts texts,
                       ExistingFile existing) {
    const bool ok = write_file_synced(target, bytes, existing);
    send_outcome(sender, ok, std::move(texts));
}

}  // namespace pagewell::jobs
