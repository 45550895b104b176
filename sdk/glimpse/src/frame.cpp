/*
 * Carries a preview picture between two processes as one run of bytes. The writing side refuses a
 * picture whose byte count contradicts its sides; the reading side checks the magic, the sides and
 * the exact length, and copies the pixels only after that.
 */
#include "frame.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "handles/write_all.hpp"

namespace glimpse::detail {
namespace {

constexpr std::array<std::uint8_t, 4> magic = {'R', 'G', 'B', 'A'};

void put_u32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    // Widened before the shift: a bare uint8_t would promote to signed int, and a shift by 24
    // reaches its sign bit.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{at[i]} << (8 * i);
    return value;
}

}  // namespace

std::size_t max_frame_bytes(std::uint32_t size) {
    return frame_header_bytes + std::size_t{size} * std::size_t{size} * 4;
}

bool write_frame(int fd, const hostops::printing::PreviewImage& image) {
    if (!image.bytes || image.bytes->size() != std::size_t{image.width} * image.height * 4) return false;
    std::array<std::uint8_t, frame_header_bytes> header{};
    std::memcpy(header.data(), magic.data(), magic.size());
    put_u32(header.data() + 4, image.width);
    put_u32(header.data() + 8, image.height);
    return handles::write_all(fd, header) && handles::write_all(fd, *image.bytes);
}

std::optional<hostops::printing::PreviewImage> read_frame(std::span<const std::uint8_t> bytes, std::uint32_t size) {
    if (bytes.size() < frame_header_bytes || !std::equal(magic.begin(), magic.end(), bytes.begin())) {
        return std::nullopt;
    }
    const std::uint32_t width = get_u32(bytes.data() + 4);
    const std::uint32_t height = get_u32(bytes.data() + 8);
    if (width == 0 || height == 0 || width > size || height > size) return std::nullopt;
    const auto pixels = bytes.subspan(frame_header_bytes);
    // Exact in both directions: a 30 x 20 frame needs 2400 bytes after the header, so 2399 and
    // 2401 are both refused.
    if (pixels.size() != std::size_t{width} * height * 4) return std::nullopt;
    return hostops::printing::PreviewImage{
        std::make_shared<const std::vector<std::uint8_t>>(pixels.begin(), pixels.end()), width, height};
}

}  // namespace glimpse::detail
