#pragma once

// The part of a text file that a preview shows, made safe to hand to the text renderer.

#include <cstddef>
#include <span>
#include <string>

namespace glimpse::detail {

inline constexpr std::size_t max_text_lines = 80;
inline constexpr std::size_t max_line_chars = 160;

// The first `max_text_lines` lines of `bytes` (each cut to `max_line_chars` characters) as
// markup for the renderer: invalid UTF-8 becomes U+FFFD, tabs become spaces, other control
// characters and a leading byte-order mark are left out, and &, < and > are escaped. Trailing
// empty lines are dropped; "" when nothing visible is left.
std::string preview_markup(std::span<const std::uint8_t> bytes);

}  // namespace glimpse::detail
