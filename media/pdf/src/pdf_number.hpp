#pragma once

#include <cstdint>
#include <string>

namespace media::pdf {

// Plain decimal with the fewest digits that read back to the same value: no exponent, no plus
// sign, no decimal point for integral values (559, 141.5, 790.7145161290323).
std::string format_pdf_number(double value);

// A count of hundredths as a decimal number (1250 -> 12.5, 1000 -> 10, 7 -> 0.07).
std::string format_hundredths(std::int64_t hundredths);

}  // namespace media::pdf
