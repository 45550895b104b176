/*
 * Writes numbers for PDF operators, without exponents and independent of the locale.
 */
#include "pdf_number.hpp"

#include <charconv>
#include <cstdlib>

namespace media::pdf {

std::string format_pdf_number(double value) {
    // Fixed notation of a double needs at most about 330 characters.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc{}) return "0";
    std::string text(buffer, result.ptr);
    // Negative zero comes out of to_chars with its sign.
    if (text == "-0") return "0";
    return text;
}

std::string format_hundredths(std::int64_t hundredths) {
    // The sign is written apart because -7 / 100 is 0 and would lose it.
    std::string text = hundredths < 0 ? std::string(1, '-') : std::string();
    if (hundredths < 0) hundredths = -hundredths;
    text.append(std::to_string(hundredths / 100));
    auto fraction = hundredths % 100;
    if (fraction != 0) {
        text += '.';
        // The tens digit is written even when zero: 1205 gives 12.05, while 1250 drops its last
        // zero.
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

}  // namespace media::pdf
