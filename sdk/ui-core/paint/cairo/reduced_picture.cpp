/*
 * Shrinks straight RGBA rows into a premultiplied Cairo image by averaging blocks of source
 * pixels. `reduced` rejects empty input and limits each target side to the source side before
 * `averaged` runs, which is what keeps every block non-empty. Only when a side was limited does
 * `image_cache::scaled_copy` stretch the small result to the size asked for. Nothing is kept
 * between calls.
 */
#include "reduced_picture.hpp"

#include <algorithm>
#include <vector>

#include "image_cache.hpp"

namespace vask_ui::paint::reduced_picture {
namespace {

// Averages blocks of whole pixels; every block holds at least one, since neither side grows.
SurfacePtr averaged(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, int target_width,
                    int target_height) {
    SurfacePtr target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target_width, target_height));
    if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(target.get());
    unsigned char* data = cairo_image_surface_get_data(target.get());
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(target.get()));
    const auto columns = static_cast<std::size_t>(target_width);

    // Block edges, with one extra entry that closes the last block. Width 10 over 4 columns gives
    // 0, 2, 5, 7, 10, so blocks are 2 or 3 pixels wide and leave no gap. The product is taken in
    // 64 bits because it can exceed 32.
    std::vector<std::uint32_t> first_column(columns + 1);
    for (std::size_t tx = 0; tx <= columns; ++tx) {
        first_column[tx] = static_cast<std::uint32_t>(std::uint64_t{width} * tx / columns);
    }
    // Colour sums are premultiplied (each channel times its alpha), as Cairo's pixels are, so a
    // transparent pixel lends the block none of its colour.
    std::vector<std::uint64_t> sums(columns * 4);
    const std::size_t row_bytes = std::size_t{width} * 4;
    for (int ty = 0; ty < target_height; ++ty) {
        // Rows are split the same way: one row's y1 is the next row's y0, so no source row is
        // skipped or counted twice.
        const auto y0 = static_cast<std::uint32_t>(std::uint64_t{height} * static_cast<std::uint64_t>(ty) / target_height);
        const auto y1 = static_cast<std::uint32_t>(std::uint64_t{height} * static_cast<std::uint64_t>(ty + 1) / target_height);
        std::fill(sums.begin(), sums.end(), 0);
        for (std::uint32_t y = y0; y < y1; ++y) {
            const std::uint8_t* row = rgba + std::size_t{y} * row_bytes;
            for (std::size_t tx = 0; tx < columns; ++tx) {
                std::uint64_t* s = &sums[tx * 4];
                for (std::uint32_t x = first_column[tx]; x < first_column[tx + 1]; ++x) {
                    const std::uint8_t* p = row + std::size_t{x} * 4;
                    const std::uint32_t a = p[3];
                    s[0] += p[0] * a;
                    s[1] += p[1] * a;
                    s[2] += p[2] * a;
                    s[3] += a;
                }
            }
        }
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(ty) * stride);
        for (std::size_t tx = 0; tx < columns; ++tx) {
            const std::uint64_t n = std::uint64_t{y1 - y0} * (first_column[tx + 1] - first_column[tx]);
            const std::uint64_t* s = &sums[tx * 4];
            // Dividing by 255 * n undoes the alpha weighting and averages in one step; the added
            // half rounds to nearest. One opaque red and one transparent pixel give (65025 + 255)
            // / 510 = 128, equal to the alpha (255 + 1) / 2 = 128. A channel never exceeds its
            // alpha, as premultiplied pixels require.
            auto channel = [n](std::uint64_t sum) { return static_cast<std::uint32_t>((sum + 255 * n / 2) / (255 * n)); };
            const auto alpha = static_cast<std::uint32_t>((s[3] + n / 2) / n);
            out[tx] = (alpha << 24) | (channel(s[0]) << 16) | (channel(s[1]) << 8) | channel(s[2]);
        }
    }
    // Cairo must be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(target.get());
    return target;
}

}  // namespace

SurfacePtr reduced(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, int device_width,
                   int device_height) {
    if (rgba == nullptr || width == 0 || height == 0 || device_width <= 0 || device_height <= 0) return nullptr;
    const int reduced_width = static_cast<int>(std::min<std::uint64_t>(width, static_cast<std::uint64_t>(device_width)));
    const int reduced_height = static_cast<int>(std::min<std::uint64_t>(height, static_cast<std::uint64_t>(device_height)));
    SurfacePtr small = averaged(rgba, width, height, reduced_width, reduced_height);
    // A 100 x 1000 source shown at 200 x 500 is averaged to 100 x 500, then widened here.
    if (!small || (reduced_width == device_width && reduced_height == device_height)) return small;
    return image_cache::scaled_copy(small.get(), static_cast<std::uint32_t>(reduced_width),
                                    static_cast<std::uint32_t>(reduced_height), device_width, device_height);
}

}  // namespace vask_ui::paint::reduced_picture
