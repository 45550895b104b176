#pragma once

// Reading text by characters rather than bytes, for labels and excerpts shown to people.

#include <cstddef>
#include <string>
#include <string_view>

namespace pagewell::screens {

// White space as Unicode defines it (the White_Space property).
bool is_white_space(char32_t code);

// U+FFFD in UTF-8: what stands in for a character that is not shown.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A C0 or C1 control (U+0000 to U+001F, U+007F to U+009F), or a character that embeds,
// overrides or isolates a direction of writing (U+202A to U+202E, U+2066 to U+2069): what a
// name or a title from outside could use to hide, reorder or break the text around it.
bool is_hidden_control(char32_t code);

// `text` with every hidden control, and every byte that is not part of a well-formed UTF-8
// sequence, replaced by U+FFFD; everything else as it is. The result is always valid UTF-8.
std::string printable_text(std::string_view text);

// Appends the character decode_at read at `at` (`length` bytes, `code`) as the screen shows it:
// itself, or U+FFFD for a hidden control or a malformed byte.
void append_printable(std::string& shown, std::string_view text, std::size_t at, std::size_t length, char32_t code);

// The length of the UTF-8 sequence at `at` and its code point in `code`. A byte that does not
// start a well-formed sequence stands alone and decodes to U+FFFD, which is not white space.
std::size_t decode_at(std::string_view text, std::size_t at, char32_t& code);

// True when every byte belongs to a well-formed sequence: no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool valid_utf8(std::string_view text);

}  // namespace pagewell::screens
