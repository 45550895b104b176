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

// A C0 or C1 control: U+0000 to U+001F and U+007F to U+009F.
constexpr bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Valid UTF-8 with every control left out.
std::string without_controls(std::string_view text);

// White space (in Unicode's sense) removed from both ends of valid UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace media::ocr::detail
