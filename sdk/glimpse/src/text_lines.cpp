/*
 * Decodes the bytes one character at a time and appends each to the markup, while counting lines
 * and columns and remembering where the last visible character ended. The final cut at that mark
 * drops trailing blanks and line breaks in one step.
 */
#include "text_lines.hpp"

#include <cstdint>

namespace glimpse::detail {
namespace {

// One character from `bytes` at `i`: its code point (U+FFFD for a broken sequence) and length.
std::pair<std::uint32_t, std::size_t> next_char(std::span<const std::uint8_t> bytes, std::size_t i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) return {b, 1};
    std::size_t length = 0;
    std::uint32_t min = 0;
    if ((b & 0xE0) == 0xC0) length = 2, min = 0x80;
    else if ((b & 0xF0) == 0xE0) length = 3, min = 0x800;
    else if ((b & 0xF8) == 0xF0) length = 4, min = 0x10000;
    else return {0xFFFD, 1};
    // Length 1 on a broken sequence makes the caller go on at the very next byte, so an intact
    // character after the damage is still read.
    if (i + length > bytes.size()) return {0xFFFD, 1};
    // The mask keeps the lead byte's payload: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
    std::uint32_t code = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) return {0xFFFD, 1};
        code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    // Refuses longer spellings than needed (C0 80 gives 0, below 0x80) and surrogates.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1};
    return {code, length};
}

void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string preview_markup(std::span<const std::uint8_t> bytes) {
    std::string out;
    std::size_t lines = 1;
    std::size_t column = 0;
    std::size_t visible_end = 0;  // length of `out` up to its last visible character
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto [code, length] = next_char(bytes, i);
        i += length;
        if (code == 0xFEFF && out.empty()) continue;
        if (code == '\r') {
            if (i < bytes.size() && bytes[i] == '\n') continue;  // CR LF is one line break
            code = '\n';
        }
        if (code == '\n') {
            if (lines == max_text_lines) break;
            ++lines;
            column = 0;
            out += '\n';
            continue;
        }
        // Tested after the line break, so an overlong line is skipped only up to its end.
        if (column >= max_line_chars) continue;
        if (code == '\t') {
            // Fills to the next multiple of four: column 5 gets three spaces. As 160 is such a
            // multiple, a tab cannot pass the limit.
            const std::size_t spaces = 4 - column % 4;
            out.append(spaces, ' ');
            column += spaces;
            continue;
        }
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) continue;
        if (code == '&') out += "&amp;";
        else if (code == '<') out += "&lt;";
        else if (code == '>') out += "&gt;";
        else append_utf8(out, code);
        ++column;
        // Taken after the append, so the final cut never splits an entity or a UTF-8 character.
        if (code != ' ') visible_end = out.size();
    }
    out.resize(visible_end);
    return out;
}

}  // namespace glimpse::detail
