#pragma once

#include <cstdint>
#include <vector>

#include "page_image.hpp"

namespace hostops::printing::detail {

// The page as the bytes of a PNG file (8-bit gray or RGB, no interlace).
Result<std::vector<std::uint8_t>> encode_png(const PageImage& image);

}  // namespace hostops::printing::detail
