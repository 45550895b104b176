#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vask_ui::paint {

// Straight (not premultiplied) colour, each channel 0 to 1.
struct Color {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;

    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, double a = 1.0) {
        return Color{r / 255.0, g / 255.0, b / 255.0, a};
    }
    // "#rrggbb" or "#rgb"; anything else is absent.
    static std::optional<Color> from_hex(std::string_view text);
    Color with_alpha(double alpha) const { return Color{r, g, b, alpha}; }
    bool operator==(const Color&) const = default;
};

// How light a colour looks, 0 (black) to 1 (white), as the accessibility guidelines define it
// for sRGB; the alpha is ignored.
double relative_luminance(const Color& color);
// The guidelines' contrast ratio of two colours, 1 (the same) to 21 (black on white).
double contrast_ratio(const Color& a, const Color& b);

}  // namespace vask_ui::paint
