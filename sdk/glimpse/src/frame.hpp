#pragma once

// How the preview helper hands its picture to the program: on its standard output, twelve
// bytes of header ("RGBA", then the width and the height as 32-bit little-endian numbers) and
// then the pixels, four bytes each, row by row. Nothing else is written there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "hostops/printing/records.hpp"

namespace glimpse::detail {

inline constexpr std::size_t frame_header_bytes = 12;

// The most a frame for a preview of `size` can take; the program reads no more.
std::size_t max_frame_bytes(std::uint32_t size);

// Writes the whole frame to `fd`; false when it could not.
bool write_frame(int fd, const hostops::printing::PreviewImage& image);

// The picture in `bytes` when they are exactly one well-formed frame of at most `size` x `size`.
std::optional<hostops::printing::PreviewImage> read_frame(std::span<const std::uint8_t> bytes, std::uint32_t size);

}  // namespace glimpse::detail
