#pragma once

// Reading text by characters rather than bytes, for labels and excerpts shown to people.

#include <cstddef>
#include <string_view>

namespace pagewell::screens {

// White space as Unicode defines it (the White_Space property).
bool is_white_space(char32_t code);

// The length of the UTF-8 sequence at `at` and its code point in `code`. A byte that does not
// start a well-formed sequence stands alone and decodes to U+FFFD, which is not white space.
std::size_t decode_at(std::string_view text, std::size_t at, char32_t& code);

}  // namespace pagewell::screens
