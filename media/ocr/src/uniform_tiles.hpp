#pragma once

// Which small tiles of a grayscale page hold a single grey value throughout. Most of a scanned
// page is blank paper, and a bilinear sample whose four neighbours all share one value is that
// value exactly, so whole runs of a turned row can be filled without sampling.

#include <cstdint>
#include <optional>
#include <vector>

#include "media/ocr/gray_image.hpp"

namespace media::ocr::detail {

class UniformTiles {
public:
    static constexpr std::uint32_t tile_width = 32;
    static constexpr std::uint32_t tile_height = 8;

    // Looks at every pixel once, on several threads.
    explicit UniformTiles(const GrayImage& image);

    // The value every pixel of columns [x0, x1] and rows [y0, y1] has, when they share one;
    // the bounds are inclusive and must lie on the page.
    std::optional<std::uint8_t> region(std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) const;

private:
    static constexpr std::uint16_t mixed = 256;
    std::uint32_t columns_ = 0;
    std::uint32_t rows_ = 0;
    std::vector<std::uint16_t> value_;  // per tile, row by row: its one value, or `mixed`
};

}  // namespace media::ocr::detail
