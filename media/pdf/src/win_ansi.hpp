#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace media::pdf {

// Next character of UTF-8 text at pos (moved past it); a malformed byte reads as U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// One byte per character in the standard font's Windows encoding; characters it cannot hold
// become '?'. Tab and no-break space become a space; line feed and carriage return pass through
// so that the literal can escape them.
std::string encode_win_ansi(std::string_view text);

// The bytes that go between the parentheses of a literal string, for already encoded bytes.
std::string escape_pdf_literal(std::string_view encoded);

// encode_win_ansi, then escape_pdf_literal.
std::string pdf_string_literal(std::string_view text);

}  // namespace media::pdf
