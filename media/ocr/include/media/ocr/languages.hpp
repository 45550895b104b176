#pragma once

#include <string_view>

namespace media::ocr {

// 1 to 64 bytes of ASCII letters, digits, '+', '-' and '_', beginning and ending with a letter
// or digit: "eng", "deu+eng".
bool is_valid_language_list(std::string_view languages);

}  // namespace media::ocr
