#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pagewell::pdf {

// The level the picture streams are compressed at.
inline constexpr int pdf_deflate_level = 6;

// A zlib stream of the bytes at pdf_deflate_level, or an empty buffer when compression fails.
std::vector<std::uint8_t> deflate_zlib(std::span<const std::uint8_t> bytes);

}  // namespace pagewell::pdf
