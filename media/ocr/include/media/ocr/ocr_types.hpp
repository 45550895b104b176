#pragma once

// What text recognition hands back: the recognised words, or why there are none.

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace media::ocr {

// One recognised word. The box is in pixels of the prepared (straightened) page.
struct OcrWord {
    std::string text;  // trimmed, never empty
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;   // not 0
    std::uint32_t height = 0;  // not 0
    float confidence = 0;      // 0 to 1
    std::uint32_t page = 0;
    std::uint32_t block = 0;
    std::uint32_t paragraph = 0;
    std::uint32_t line = 0;
    std::uint32_t word = 0;

    friend bool operator==(const OcrWord&, const OcrWord&) = default;
};

struct OcrResult {
    std::vector<OcrWord> words;  // reading order: (page, block, paragraph, line, word)
    std::string language;        // the language list that was passed
};

enum class OcrErrorKind {
    Image,             // the prepared page could not be encoded or written; `message` says why
    ImageTooLarge,     // a side above 10000 pixels or more than 60000000 pixels
    InvalidLanguages,  // the language list breaks is_valid_language_list
    EngineMissing,     // no `tesseract` on the program search path
    Engine,            // the engine run failed; `message` says which way
    Io,                // a system error; `io` holds it
};

struct OcrError {
    OcrErrorKind kind = OcrErrorKind::Engine;
    std::string message;  // Image and Engine
    std::error_code io;   // Io
};

}  // namespace media::ocr
