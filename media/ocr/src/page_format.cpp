/*
 * Compares a picture's leading bytes with fixed signatures, one format after another, and returns
 * the first that fits. The length is checked before any byte is read, so empty or truncated input
 * ends as no format. A match says nothing about whether the rest of the picture decodes.
 */
#include "page_format.hpp"

#include <algorithm>
#include <array>

namespace media::ocr::detail {
namespace {

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& magic) {
    return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// The '#' counts as a separator because a Netpbm comment may follow the magic number directly:
// "P5#" passes, "P5x" does not.
bool is_pnm_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#'; }

}  // namespace

std::optional<PageFormat> page_format(std::span<const std::uint8_t> bytes) {
    if (starts_with(bytes, std::array<std::uint8_t, 8>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) {
        return PageFormat::Png;
    }
    if (starts_with(bytes, std::array<std::uint8_t, 3>{0xFF, 0xD8, 0xFF})) return PageFormat::Jpeg;
    // Classic and big TIFF, in either byte order.
    for (const auto& magic : {std::array<std::uint8_t, 4>{'I', 'I', 42, 0}, std::array<std::uint8_t, 4>{'M', 'M', 0, 42},
                              std::array<std::uint8_t, 4>{'I', 'I', 43, 0}, std::array<std::uint8_t, 4>{'M', 'M', 0, 43}}) {
        if (starts_with(bytes, magic)) return PageFormat::Tiff;
    }
    // Netpbm bitmaps, greymaps and pixmaps, plain or raw: "P1" to "P6" and a separator.
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' && is_pnm_space(bytes[2])) {
        return PageFormat::Pnm;
    }
    return std::nullopt;
}

}  // namespace media::ocr::detail
