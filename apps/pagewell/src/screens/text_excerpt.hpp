#pragma once

// Cutting and testing recognised text the way a person reads it: by characters, not bytes.

#include <cstddef>
#include <string_view>

namespace pagewell::screens {

// The first `count` characters (Unicode scalar values) of the text; the whole text when it is
// shorter. A malformed byte counts as one character, so the cut never splits a well-formed one.
std::string_view first_characters(std::string_view text, std::size_t count);

// True when nothing but white space (Unicode's White_Space) is left after trimming both ends.
bool is_blank(std::string_view text);

}  // namespace pagewell::screens
