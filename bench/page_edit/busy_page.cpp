/*
 * Builds a page of dark blocks in text-like rows on a light ground, with noise over every pixel,
 * and wraps it with fixed texts as a scanned page. One generator state runs through the pixels in
 * row order, so the same dpi and seed give the same picture.
 */
#include "busy_page.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace page_edit {

pagewell::model::ScannedPage busy_page(unsigned dpi, std::uint32_t seed) {
    const auto width = static_cast<std::uint32_t>(std::lround(8.27 * dpi));
    const auto height = static_cast<std::uint32_t>(std::lround(11.69 * dpi));
    auto rgba = std::make_shared<std::vector<std::uint8_t>>(std::size_t{width} * height * 4);
    // Adding 1 gives seed 0 a nonzero state; from zero the shifts below would yield only zeros.
    std::uint32_t state = seed * 2654435761u + 1;
    const std::uint32_t line = std::max(1u, dpi / 6);  // six lines an inch
    std::uint8_t* p = rgba->data();
    for (std::uint32_t y = 0; y < height; ++y) {
        // At 600 dpi a line is 100 rows, the first 50 inked. Adding dpi to y, not subtracting it
        // from height, avoids unsigned wrap-around on small pages.
        const bool ink_row = (y % line) < line / 2 && y > dpi && y + dpi < height;
        for (std::uint32_t x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int noise = static_cast<int>(state & 15) - 8;
            // At 600 dpi blocks are 31 pixels wide and every seventh stays blank, like a word gap.
            const bool ink = ink_row && x > dpi && x + dpi < width && ((x / (dpi / 20 + 1)) % 7) != 0;
            const int base_r = ink ? 30 : 246, base_g = ink ? 40 : 240, base_b = ink ? 110 : 222;
            p[0] = static_cast<std::uint8_t>(std::clamp(base_r + noise, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(base_g + noise, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(base_b + noise, 0, 255));
            p[3] = 255;
            p += 4;
        }
    }
    pagewell::model::ScannedPage page;
    page.status = "Recognized 120 words.";
    page.language = "English";
    page.text = "The library opens at nine in the morning and closes at six in the evening.";
    page.encoded = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
    page.rgba = std::move(rgba);
    page.width = width;
    page.height = height;
    return page;
}

}  // namespace page_edit
