#pragma once

#include <cstdint>

namespace media::pdf {

// Advance width of a byte of the Windows encoding in the standard Helvetica font, in thousandths
// of the font size.
std::uint16_t helvetica_width(std::uint8_t byte);

}  // namespace media::pdf
