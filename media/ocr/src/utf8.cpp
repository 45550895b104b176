/*
 * Turns raw bytes into valid UTF-8 and walks such text code point by code point. Only the decoder
 * checks sequences; code_point_at trusts its input, so bytes of unknown origin must be decoded
 * before the control filter or the trimmer sees them.
 */
#include "utf8.hpp"

namespace media::ocr::detail {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The length of the code point starting at `lead` and the range its second byte must lie in.
struct Lead {
    std::size_t length;
    std::uint8_t second_low;
    std::uint8_t second_high;
};

// The narrowed second-byte ranges keep out overlong forms (E0, F0), surrogates (ED) and values
// above U+10FFFF (F4). Length 0 marks a byte that can start nothing: a stray continuation byte,
// C0, C1, or F5 and above.
Lead lead_of(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Only a first size: one bad byte grows to the three of U+FFFD.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const Lead lead = lead_of(b);
        if (lead.length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        // Counts the bytes that fit. For E2 82 41 it stops at 2, so E2 82 becomes one U+FFFD and
        // 41 is read afresh as 'A'.
        std::size_t taken = 1;
        while (taken < lead.length && i + taken < bytes.size()) {
            const std::uint8_t next = bytes[i + taken];
            const std::uint8_t low = taken == 1 ? lead.second_low : 0x80;
            const std::uint8_t high = taken == 1 ? lead.second_high : 0xBF;
            if (next < low || next > high) break;
            ++taken;
        }
        if (taken == lead.length) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), taken);
        } else {
            out += replacement;
        }
        i += taken;
    }
    return out;
}

CodePoint code_point_at(std::string_view text, std::size_t pos) {
    const auto b = static_cast<std::uint8_t>(text[pos]);
    std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // Keeps the loop below inside the text when a sequence is cut off at its end.
    if (pos + length > text.size()) length = text.size() - pos;
    char32_t value = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    // Six bits per byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<std::uint8_t>(text[pos + k]) & 0x3F);
    return {value, length};
}

std::string without_controls(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const CodePoint cp = code_point_at(text, pos);
        if (!is_control(cp.value)) kept.append(text.substr(pos, cp.length));
        pos += cp.length;
    }
    return kept;
}

// The result is a view into the caller's bytes and lives no longer than they do.
std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const CodePoint cp = code_point_at(text, begin);
        if (!is_white_space(cp.value)) break;
        begin += cp.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Steps back over continuation bytes (10xxxxxx) to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
        if (!is_white_space(code_point_at(text, start).value)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace media::ocr::detail
