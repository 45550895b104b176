#pragma once

// UTF-8 helpers for text that comes from the engine.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace media::ocr::detail {

// Valid UTF-8; each invalid sequence (its longest valid start) becomes U+FFFD.
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);

// The code point starting at `text[pos]` of valid UTF-8, and its length in bytes.
struct CodePoint {
    char32_t value;
    std::size_t length;
};
CodePoint code_point_at(std::string_view text, std::size_t pos);

// White space (in Unicode's sense) removed from both ends of valid UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace media::ocr::detail
