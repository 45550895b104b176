/*
 * Checks the language list byte by byte, so that run_ocr_engine can refuse it before starting a
 * process.
 */
#include "media/ocr/languages.hpp"

namespace media::ocr {
namespace {

bool letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool is_valid_language_list(std::string_view languages) {
    if (languages.empty() || languages.size() > 64) return false;
    // front() and back() are undefined on an empty view, so the size check comes first; "eng+"
    // fails here.
    if (!letter_or_digit(languages.front()) || !letter_or_digit(languages.back())) return false;
    for (char c : languages) {
        if (!letter_or_digit(c) && c != '+' && c != '-' && c != '_') return false;
    }
    return true;
}

}  // namespace media::ocr
