#pragma once

// What kind of document a file is, for choosing how to draw its preview.

#include <cstdint>
#include <filesystem>

namespace glimpse::category {

enum class Category : std::uint8_t {
    Pdf,
    Image,      // PNG or JPEG
    PlainText,  // UTF-8 (or ASCII) text
    Other,      // nothing a preview can be drawn of
};

// Looks at the file's first bytes first and falls back on its extension only when the content
// does not decide. A file that cannot be read is Other.
Category category_for_path(const std::filesystem::path& path);

}  // namespace glimpse::category
