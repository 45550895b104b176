#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace media::pdf {

// The level the picture streams are compressed at.
inline constexpr int pdf_deflate_level = 6;

// A zlib stream of the bytes at pdf_deflate_level, or an empty buffer when compression fails.
std::vector<std::uint8_t> deflate_zlib(std::span<const std::uint8_t> bytes);

// How the writer compresses a picture; the same contract as deflate_zlib (a real stream is
// never empty, so an empty result is a failure).
using PictureCompressor = std::vector<std::uint8_t> (*)(std::span<const std::uint8_t> bytes);

// The compressor the writer uses: deflate_zlib unless another was installed. Installing one
// (nullptr puts deflate_zlib back) returns the one before; tests use it to make compression fail
// or to see where it runs.
PictureCompressor picture_compressor();
PictureCompressor install_picture_compressor(PictureCompressor compressor);

}  // namespace media::pdf
