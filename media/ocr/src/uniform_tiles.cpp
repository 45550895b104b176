/*
 * Reduces a page to one 16-bit entry per 32 by 8 tile, so that a later query compares a few
 * entries instead of many pixels. The constructor fills the table with one parallel step per tile
 * row; after that region() only reads it.
 */
#include "uniform_tiles.hpp"

#include <algorithm>

#include "parallel.hpp"

namespace media::ocr::detail {

UniformTiles::UniformTiles(const GrayImage& image)
    : columns_((image.width + tile_width - 1) / tile_width),
      rows_((image.height + tile_height - 1) / tile_height),
      value_(static_cast<std::size_t>(columns_) * rows_, mixed) {
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    const std::uint8_t* const pixels = image.pixels.data();
    std::uint16_t* const value = value_.data();
    const std::uint32_t columns = columns_;
    // An index writes only its own tile row of the table, so the steps need no lock.
    parallel_for(rows_, 16, [=](std::size_t tile_row) {
        // Opposite extremes, so that a tile's first pixel sets both bounds.
        std::vector<std::uint8_t> low(columns, 255), high(columns, 0);
        const auto y_end = std::min<std::size_t>(height, (tile_row + 1) * tile_height);
        for (std::size_t y = tile_row * tile_height; y < y_end; ++y) {
            const std::uint8_t* row = pixels + y * width;
            for (std::uint32_t t = 0; t < columns; ++t) {
                // The last tile may be narrower: a width of 70 gives 3 tiles, the third covering x
                // 64 to 69.
                const std::uint32_t x_end = std::min(width, (t + 1) * tile_width);
                std::uint8_t lo = low[t], hi = high[t];
                for (std::uint32_t x = t * tile_width; x < x_end; ++x) {
                    lo = std::min(lo, row[x]);
                    hi = std::max(hi, row[x]);
                }
                low[t] = lo;
                high[t] = hi;
            }
        }
        for (std::uint32_t t = 0; t < columns; ++t) {
            value[tile_row * columns + t] = low[t] == high[t] ? low[t] : mixed;
        }
    });
}

std::optional<std::uint8_t> UniformTiles::region(std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
                                                 std::uint32_t y1) const {
    const std::uint32_t t_left = x0 / tile_width, t_right = x1 / tile_width;
    const std::uint32_t t_top = y0 / tile_height, t_bottom = y1 / tile_height;
    const std::uint16_t first = value_[static_cast<std::size_t>(t_top) * columns_ + t_left];
    if (first == mixed) return std::nullopt;
    // Whole tiles are compared, so nullopt is no proof of differing pixels inside the region: one
    // outside it, in a tile it touches, has the same effect.
    for (std::uint32_t ty = t_top; ty <= t_bottom; ++ty) {
        for (std::uint32_t tx = t_left; tx <= t_right; ++tx) {
            if (value_[static_cast<std::size_t>(ty) * columns_ + tx] != first) return std::nullopt;
        }
    }
    return static_cast<std::uint8_t>(first);
}

}  // namespace media::ocr::detail
