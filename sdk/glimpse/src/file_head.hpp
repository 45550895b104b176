#pragma once

// Reading the start of a document safely: only regular files, never waiting on a pipe or device.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "handles/unique_fd.hpp"

namespace glimpse::detail {

// An open regular file; the descriptor is closed when this goes away.
class RegularFile {
public:
    static std::optional<RegularFile> open(const std::filesystem::path& path);
    RegularFile(RegularFile&& other) noexcept = default;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;

    int descriptor() const { return fd_.get(); }
    // Up to `limit` bytes from the start; none on a read error.
    std::optional<std::vector<std::uint8_t>> read_head(std::size_t limit) const;

private:
    explicit RegularFile(handles::UniqueFd fd) : fd_(std::move(fd)) {}
    handles::UniqueFd fd_;
};

inline constexpr std::size_t sniff_bytes = 4096;

// The formats a preview is drawn of, told apart by their first bytes alone: no reader of the
// image library looks at a file before this has said which one may.
enum class Format : std::uint8_t { Pdf, Png, Jpeg, Unknown };
// A PNG or JPEG signature at the very start, else "%PDF-" near it (PDF readers accept a little
// junk before the header), else Unknown.
Format format_of(std::span<const std::uint8_t> head);
// Text: no NUL, valid UTF-8 (a sequence cut by the end of `head` is allowed when `cut` is set),
// and hardly any control characters besides tab, line feed, carriage return and form feed.
bool looks_like_text(std::span<const std::uint8_t> head, bool cut);
bool has_nul(std::span<const std::uint8_t> head);

// The file name's extension, lower case, without the dot ("" when there is none).
std::string extension_of(const std::filesystem::path& path);

}  // namespace glimpse::detail
