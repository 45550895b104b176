/*
 * Turns UTF-8 text into the bytes of a PDF literal string in two steps that can also be called
 * apart: each character becomes one byte, then bytes with a meaning inside a literal gain a
 * backslash. No step reports an error, because malformed input decodes to U+FFFD, which the byte
 * mapping turns into '?'. Escaping has to come last, since escaped text no longer has one byte per
 * character.
 */
#include "win_ansi.hpp"

#include <cstdint>

namespace media::pdf {

// pos must be below text.size(), since the lead byte is read without a check.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
    constexpr char32_t bad = 0xFFFD;
    auto lead = static_cast<std::uint8_t>(text[pos++]);
    if (lead < 0x80) return lead;
    std::size_t extra;
    char32_t code;
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, least = 0x10000;
    } else {
        return bad;
    }
    // Works on a copy of pos, so that a bad sequence uses up its lead byte alone: E2 82 41 reads
    // as U+FFFD, U+FFFD, 'A'.
    std::size_t at = pos;
    for (std::size_t k = 0; k < extra; ++k, ++at) {
        if (at >= text.size()) return bad;
        auto next = static_cast<std::uint8_t>(text[at]);
        if ((next & 0xC0) != 0x80) return bad;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 for zero, and surrogates.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return bad;
    pos = at;
    return code;
}

namespace {

char win_ansi_byte(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF)) return static_cast<char>(c);
    switch (c) {
        case 0x09:
        case 0xA0: return ' ';
        case 0x0A: return '\n';
        case 0x0D: return '\r';
        case 0x2013: return static_cast<char>(0x96);
        case 0x2014: return static_cast<char>(0x97);
        case 0x2018: return static_cast<char>(0x91);
        case 0x2019: return static_cast<char>(0x92);
        case 0x201C: return static_cast<char>(0x93);
        case 0x201D: return static_cast<char>(0x94);
        case 0x2022: return static_cast<char>(0x95);
        case 0x2026: return static_cast<char>(0x85);
        default: return '?';
    }
}

}  // namespace

std::string encode_win_ansi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Ends because each call moves pos by at least one byte.
    for (std::size_t pos = 0; pos < text.size();) out += win_ansi_byte(next_code_point(text, pos));
    return out;
}

std::string escape_pdf_literal(std::string_view encoded) {
    std::string out;
    out.reserve(encoded.size() + 8);
    for (char b : encoded) {
        switch (b) {
            case '(': out += "\\("; break;
            case ')': out += "\\)"; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            // A bare carriage return inside a literal would be read as a line feed.
            case '\r': out += "\\r"; break;
            default: out += b;
        }
    }
    return out;
}

std::string pdf_string_literal(std::string_view text) {
    return escape_pdf_literal(encode_win_ansi(text));
}

}  // namespace media::pdf
