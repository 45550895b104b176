/*
 * Lays recognised text out as invisible lines inside the page margins. lay_out_text splits and
 * encodes the text, picks a size at which the widest word fits the box, wraps, and shrinks and
 * wraps once more if the lines are too many for the height; text_layer_operators then writes the
 * result. Sizes and positions are whole hundredths of a point and widths are thousandths of the
 * font size, so fitting is decided in integers without rounding.
 */
#include "text_layer.hpp"

#include <algorithm>

#include "concat.hpp"
#include "helvetica_metrics.hpp"
#include "page_geometry.hpp"
#include "pdf_number.hpp"
#include "win_ansi.hpp"

namespace media::pdf {

namespace {

constexpr std::int64_t largest_size = 1000;  // 10 points
constexpr std::int64_t smallest_size = 1;
// Width of the box in points x 100 (size unit) x 1000 (width unit).
constexpr std::uint64_t box_width_units = std::uint64_t{inner_width} * 100 * 1000;

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool is_line_break(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool fits(std::uint64_t units, std::int64_t size) {
    // At 10 points (size 1000) a line holds up to 55,900 width units.
    return units * static_cast<std::uint64_t>(size) <= box_width_units;
}

// Six fifths of the size, rounded up: 1000 gives 1200, and 333 gives 400.
std::int64_t leading_for(std::int64_t size) { return (size * 6 + 4) / 5; }

// Room above the first baseline and below the last one, for ascenders and descenders.
bool fits_height(std::size_t lines, std::int64_t size) {
    // At size 1000, 67 lines need 1000 + 66 x 1200 + 250 = 80,450 of the 80,600 available, and 68
    // do not fit. lines must be at least 1, which wrap_all ensures.
    auto needed = size + static_cast<std::int64_t>(lines - 1) * leading_for(size) + (size + 3) / 4;
    return needed <= std::int64_t{inner_height} * 100;
}

}  // namespace

bool is_blank_text(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        // next_code_point moves pos forward itself, which is why the loop has no step of its own.
        if (!is_white_space(next_code_point(text, pos))) return false;
    }
    return true;
}

std::vector<std::string> encoded_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // Remembers where the character starts, so that the line ends before the break and not
        // after it.
        std::size_t at = pos;
        char32_t c = next_code_point(text, pos);
        if (!is_line_break(c)) continue;
        lines.push_back(encode_win_ansi(text.substr(start, at - start)));
        // CR LF is one break: "a\r\nb" gives two lines, without an empty one between them.
        if (c == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        start = pos;
    }
    // Also runs after a closing break or for empty text, so there is always at least one line.
    lines.push_back(encode_win_ansi(text.substr(start)));
    return lines;
}

std::uint64_t text_width_units(std::string_view encoded) {
    std::uint64_t units = 0;
    // char may be signed, so bytes above 127 go through uint8_t to keep their value.
    for (char b : encoded) units += helvetica_width(static_cast<std::uint8_t>(b));
    return units;
}

// Takes runs of spaces and runs of other bytes in turn and adds each to the current piece while it
// fits. A word that does not fit starts a new piece and is split only if it is wider than a whole
// line.
std::vector<std::string> wrap_line(std::string_view encoded, std::int64_t size) {
    std::vector<std::string> pieces;
    std::string current;
    std::uint64_t current_units = 0;
    auto flush = [&] {
        pieces.push_back(std::move(current));
        // A moved-from string has no specified content, so it is cleared before reuse.
        current.clear();
        current_units = 0;
    };
    std::size_t pos = 0;
    while (pos < encoded.size()) {
        bool spaces = encoded[pos] == ' ';
        std::size_t end = pos;
        while (end < encoded.size() && (encoded[end] == ' ') == spaces) ++end;
        std::string_view token = encoded.substr(pos, end - pos);
        pos = end;
        std::uint64_t units = text_width_units(token);
        if (fits(current_units + units, size)) {
            current += token;
            current_units += units;
            continue;
        }
        if (spaces) {
            // The break itself: spaces that do not fit end the line and are dropped.
            if (!current.empty()) flush();
            continue;
        }
        if (!current.empty()) flush();
        for (char b : token) {
            std::uint64_t w = helvetica_width(static_cast<std::uint8_t>(b));
            // A piece takes at least one byte even if that byte is too wide; otherwise the loop
            // would keep flushing empty pieces.
            if (!current.empty() && !fits(current_units + w, size)) flush();
            current += b;
            current_units += w;
        }
    }
    // An empty line still gives one empty piece, which keeps blank lines in their place on the
    // page.
    if (!current.empty() || pieces.empty()) pieces.push_back(std::move(current));
    return pieces;
}

TextLayer lay_out_text(std::string_view text) {
    auto source = encoded_lines(text);

    std::int64_t size = largest_size;
    std::uint64_t widest_word = 0;
    for (const auto& line : source) {
        std::size_t pos = 0;
        while (pos < line.size()) {
            std::size_t end = line.find(' ', pos);
            if (end == std::string::npos) end = line.size();
            widest_word = std::max(widest_word, text_width_units(std::string_view(line).substr(pos, end - pos)));
            pos = end + 1;
        }
    }
    if (widest_word > 0) {
        // A word of 111,800 units gives 55,900,000 / 111,800 = 500, so the text is set at 5 points
        // and the word stays whole.
        size = std::min<std::int64_t>(size, static_cast<std::int64_t>(box_width_units / widest_word));
    }
    // The division gives 0 for a word wider than the box even at the smallest size; such a word is
    // split by wrap_line.
    size = std::max(size, smallest_size);

    auto wrap_all = [&](std::int64_t at) {
        std::vector<std::string> lines;
        for (const auto& line : source) {
            for (auto& piece : wrap_line(line, at)) lines.push_back(std::move(piece));
        }
        // Empty lines at the end draw nothing and would only take room from the others.
        while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
        return lines;
    };
    auto lines = wrap_all(size);
    if (!fits_height(lines.size(), size)) {
        // Wrapping at a smaller size never gives more lines, so a size that fits this many lines
        // fits the rewrapped text too.
        auto n = static_cast<std::int64_t>(lines.size());
        // Solves the height rule for the size without its rounding: n lines take about 1.25 + 1.2
        // x (n - 1) sizes. For 68 lines this gives 987.
        std::int64_t guess = std::int64_t{inner_height} * 100 * 100 / (125 + 120 * (n - 1));
        // Starts slightly above the estimate and steps down until the exact rule holds, so few
        // steps are needed: 68 lines start at 989 and end at 986.
        size = std::clamp(guess + 2, smallest_size, size);
        while (size > smallest_size && !fits_height(lines.size(), size)) --size;
        lines = wrap_all(size);
    }

    TextLayer layer;
    layer.size = size;
    layer.leading = leading_for(size);
    // PDF measures y from the bottom, so the first baseline lies one font size below the top
    // margin: 82,400 - 1000 is 814 points.
    layer.first_baseline = std::int64_t{page_height - page_margin} * 100 - size;
    layer.lines = std::move(lines);
    return layer;
}

std::string text_layer_operators(const TextLayer& layer) {
    // Rendering mode 3 neither fills nor strokes the glyphs, so the text can be selected and
    // searched but is not seen.
    std::string out = concat({"BT /F1 ", format_hundredths(layer.size), " Tf 3 Tr ",
                              format_hundredths(layer.leading), " TL ", std::to_string(page_margin), " ",
                              format_hundredths(layer.first_baseline), " Td\n"});
    for (std::size_t k = 0; k < layer.lines.size(); ++k) {
        const auto& line = layer.lines[k];
        // Td has already placed the first line; each later one moves down by the leading, and an
        // empty line is only that move.
        if (k > 0) out += line.empty() ? "T*\n" : "T* ";
        if (!line.empty()) out.append(concat({"(", escape_pdf_literal(line), ") Tj\n"}));
    }
    out += "ET\n";
    return out;
}

}  // namespace media::pdf
