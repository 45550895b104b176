#pragma once

// Reading the engine's tab-separated word table, and turning words back into text.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "media/ocr/ocr_types.hpp"

namespace media::ocr {

inline constexpr std::size_t max_engine_output = 16777216;
inline constexpr std::size_t max_words = 250000;
inline constexpr std::size_t max_word_bytes = 4096;

// Rows that break a rule are skipped silently; only too much output or too many words fail.
std::expected<OcrResult, OcrError> parse_tsv_words(std::string_view output, std::string_view languages);

// Words of one line joined by spaces, lines by LF.
std::string recognized_text(const OcrResult& result);

// At most `limit` characters of `text`, control characters other than TAB and LF left out.
std::string sanitize_diagnostics(std::string_view text, std::size_t limit);

}  // namespace media::ocr
