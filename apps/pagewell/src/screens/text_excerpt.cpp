#include "screens/text_excerpt.hpp"

#include "screens/unicode_text.hpp"

namespace pagewell::screens {

std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
        char32_t code = 0;
        at += decode_at(text, at, code);
    }
    return text.substr(0, at);
}

bool is_blank(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        at += decode_at(text, at, code);
        if (!is_white_space(code)) return false;
    }
    return true;
}

}  // namespace pagewell::screens
