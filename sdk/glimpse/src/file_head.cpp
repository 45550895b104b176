/*
 * Opens a document and judges its format from its first bytes. RegularFile::open hands out only
 * regular files, read_head collects the leading bytes, and format_of, looks_like_text and has_nul
 * then work on those bytes alone. extension_of looks at the name only, for when the bytes do not
 * settle the matter.
 */
#include "file_head.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string>

namespace glimpse::detail {

std::optional<RegularFile> RegularFile::open(const std::filesystem::path& path) {
    // Non-blocking so that a FIFO or a device in the document's place cannot hold the job.
    int opened = -1;
    do {
        opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (opened < 0 && errno == EINTR);
    // Owning the descriptor from here on closes it on each early return below.
    handles::UniqueFd fd(opened);
    if (!fd) return std::nullopt;
    struct stat info {};
    // fstat asks about the file already open, so a path that changes after the open cannot alter
    // the answer.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return RegularFile(std::move(fd));
}

std::optional<std::vector<std::uint8_t>> RegularFile::read_head(std::size_t limit) const {
    std::vector<std::uint8_t> out(limit);
    std::size_t filled = 0;
    // pread may return fewer bytes than asked, so reading goes on until the limit or the end of
    // the file; the explicit offset leaves the descriptor's position alone.
    while (filled < limit) {
        const ssize_t got = ::pread(fd_.get(), out.data() + filled, limit - filled, static_cast<off_t>(filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    out.resize(filled);
    return out;
}

namespace {

bool starts_with(std::span<const std::uint8_t> head, std::initializer_list<std::uint8_t> magic) {
    return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
}

bool looks_like_pdf(std::span<const std::uint8_t> head) {
    constexpr std::string_view magic = "%PDF-";
    // The header must lie wholly within the first 1024 bytes: starting at offset 1019 it is found,
    // at 1020 it is not.
    const std::size_t window = std::min<std::size_t>(head.size(), 1024);
    auto it = std::search(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(window), magic.begin(),
                          magic.end(), [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
    return it != head.begin() + static_cast<std::ptrdiff_t>(window);
}

}  // namespace

Format format_of(std::span<const std::uint8_t> head) {
    if (starts_with(head, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return Format::Png;
    if (starts_with(head, {0xFF, 0xD8, 0xFF})) return Format::Jpeg;
    if (looks_like_pdf(head)) return Format::Pdf;
    return Format::Unknown;
}

bool has_nul(std::span<const std::uint8_t> head) { return std::find(head.begin(), head.end(), 0) != head.end(); }

// Decodes the bytes as UTF-8 and counts control characters: in 4096 complete bytes 40 of them pass
// and 41 do not. An empty head gives true, so callers must deal with that case first.
bool looks_like_text(std::span<const std::uint8_t> head, bool cut) {
    std::size_t controls = 0;
    std::size_t i = 0;
    while (i < head.size()) {
        const std::uint8_t b = head[i];
        if (b < 0x80) {
            if (b == 0) return false;
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') ++controls;
            if (b == 0x7F) ++controls;
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t min = 0;
        if ((b & 0xE0) == 0xC0) length = 2, min = 0x80;
        else if ((b & 0xF0) == 0xE0) length = 3, min = 0x800;
        else if ((b & 0xF8) == 0xF0) length = 4, min = 0x10000;
        else return false;
        if (i + length > head.size()) return cut;  // cut off by the end of what was read
        // Keeps the payload bits of the lead byte: five for length 2, four for 3, three for 4. E2
        // 82 AC becomes 2, then 0x82, then 0x20AC.
        std::uint32_t code = b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((head[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (head[i + k] & 0x3F);
        }
        // Refuses overlong forms, such as C0 80 for 0, as well as surrogates and values past the
        // Unicode range.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    // A stray escape or bell is still text; a binary file has many.
    return controls * 100 <= head.size();
}

std::string extension_of(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    // Lowers ASCII letters only, whatever the locale: Report.PDF gives pdf, while a file named
    // just .pdf has no extension.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return ext;
}

}  // namespace glimpse::detail
