/*
 * Turns the engine's tab-separated table into words in reading order, and such words into plain
 * text. parse_tsv_words refuses bad languages and oversized output, skips the first line and hands
 * each later one to read_row; a row that is no usable word is dropped without an error.
 * recognized_text relies on the sorted order, because it compares a word only with the one before
 * it. sanitize_diagnostics stands apart and filters message text.
 */
#include "media/ocr/word_table.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "media/ocr/languages.hpp"
#include "utf8.hpp"

namespace media::ocr {
namespace {

constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();

OcrError engine_error(std::string message) { return {OcrErrorKind::Engine, std::move(message), {}}; }

// An optional '+', then one or more ASCII digits, at most 4294967295.
std::optional<std::uint32_t> read_u32(std::string_view cell) {
    if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
    if (cell.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : cell) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value never exceeds ten times the limit plus
        // nine and cannot wrap.
        if (value > u32_max) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// A decimal 32-bit float; an optional sign, "inf" and "nan" read too (and are refused later).
std::optional<float> read_f32(std::string_view cell) {
    if (!cell.empty() && cell.front() == '+') {
        cell.remove_prefix(1);
        // from_chars takes a '-' but no '+'. With the plus removed by hand, "+-1" would otherwise
        // read as -1.
        if (!cell.empty() && cell.front() == '-') return std::nullopt;
    }
    if (cell.empty()) return std::nullopt;
    const char* end = cell.data() + cell.size();
    float value = 0;
    auto [ptr, ec] = std::from_chars(cell.data(), end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for the type: read wider, then round, giving infinity or a
        // tiny (or zero) value as a plain conversion would.
        double wide = 0;
        auto [wptr, wec] = std::from_chars(cell.data(), end, wide, std::chars_format::general);
        // A value beyond double as well, such as 1e400, ends here as unreadable, while 1e39 passes
        // and becomes infinity.
        if (wec != std::errc() || wptr != end) return std::nullopt;
        return static_cast<float>(wide);
    }
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Reads one row of exactly twelve cells: the level, which must be "5", nine whole numbers, the
// confidence and the text. The first cell that does not fit makes the whole row nullopt.
std::optional<OcrWord> read_row(std::string_view line) {
    std::array<std::string_view, 12> cells;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        if (count == cells.size()) return std::nullopt;  // a 13th cell
        cells[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (count != 12 || cells[0] != "5") return std::nullopt;
    if (cells[11].size() > max_word_bytes) return std::nullopt;
    // NUL, escape sequences and other controls in a word are nothing a page says; the table's
    // own line breaks never reach a cell.
    const std::string visible = detail::without_controls(cells[11]);
    // Trimmed after the controls are gone, since a control at the end would shield the space
    // before it. The view points into `visible`, hence the copy into the word below.
    const std::string_view text = detail::trim_white_space(visible);
    if (text.empty()) return std::nullopt;

    std::array<std::uint32_t, 9> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        auto n = read_u32(cells[i + 1]);
        if (!n) return std::nullopt;
        numbers[i] = *n;
    }
    OcrWord word;
    word.page = numbers[0];
    word.block = numbers[1];
    word.paragraph = numbers[2];
    word.line = numbers[3];
    word.word = numbers[4];
    word.left = numbers[5];
    word.top = numbers[6];
    word.width = numbers[7];
    word.height = numbers[8];
    // The right and bottom edges must fit in 32 bits too. The sum is made in 64 bits, because
    // 4294967295 + 1 would wrap to 0 and pass.
    if (word.width == 0 || static_cast<std::uint64_t>(word.left) + word.width > u32_max) return std::nullopt;
    if (word.height == 0 || static_cast<std::uint64_t>(word.top) + word.height > u32_max) return std::nullopt;

    const auto confidence = read_f32(cells[10]);
    // NaN is not less than 0, so the sign test alone would let it through.
    if (!confidence || !std::isfinite(*confidence) || *confidence < 0) return std::nullopt;
    // From percent to a fraction: 91.5 becomes 0.915, and 250 is held at 1.
    word.confidence = std::clamp(*confidence / 100.0f, 0.0f, 1.0f);
    word.text = std::string(text);
    return word;
}

// The tuple holds references into `w`, so it must not outlive the word.
auto reading_key(const OcrWord& w) { return std::tie(w.page, w.block, w.paragraph, w.line, w.word); }

}  // namespace

std::expected<OcrResult, OcrError> parse_tsv_words(std::string_view output, std::string_view languages) {
    if (!is_valid_language_list(languages)) return std::unexpected(OcrError{OcrErrorKind::InvalidLanguages, {}, {}});
    if (output.size() > max_engine_output) return std::unexpected(engine_error("OCR output exceeded the safety limit"));

    OcrResult result;
    result.language = std::string(languages);
    std::size_t start = 0;
    bool header = true;
    // Output that ends in a line feed gives one last empty line, which read_row turns down.
    while (start <= output.size()) {
        const std::size_t lf = output.find('\n', start);
        std::string_view line = output.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!header) {
            if (auto word = read_row(line)) {
                // Exactly max_words are accepted; one more fails the whole parse rather than
                // cutting the list short.
                if (result.words.size() >= max_words) {
                    return std::unexpected(engine_error("OCR returned too many words"));
                }
                result.words.push_back(std::move(*word));
            }
        }
        header = false;
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    // Stable, so that words with the same five numbers keep the order of the table.
    std::stable_sort(result.words.begin(), result.words.end(),
                     [](const OcrWord& a, const OcrWord& b) { return reading_key(a) < reading_key(b); });
    return result;
}

std::string recognized_text(const OcrResult& result) {
    std::string text;
    const OcrWord* previous = nullptr;
    for (const OcrWord& word : result.words) {
        if (previous != nullptr) {
            const bool same_line = previous->page == word.page && previous->block == word.block &&
                                   previous->paragraph == word.paragraph && previous->line == word.line;
            if (!same_line) {
                text.push_back('\n');
            } else if (!text.empty()) {
                text.push_back(' ');
            }
        }
        text += word.text;
        previous = &word;
    }
    return text;
}

// The limit counts the code points kept, not bytes, and dropped controls are free. A carriage
// return is dropped, so "a\r\n" comes out as "a\n".
std::string sanitize_diagnostics(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t appended = 0;
    std::size_t pos = 0;
    while (pos < text.size() && appended < limit) {
        const auto cp = detail::code_point_at(text, pos);
        const char32_t c = cp.value;
        if (!detail::is_control(c) || c == '\t' || c == '\n') {
            out.append(text.substr(pos, cp.length));
            ++appended;
        }
        pos += cp.length;
    }
    return out;
}

}  // namespace media::ocr
