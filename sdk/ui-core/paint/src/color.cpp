/*
 * Reads colours from hex text and measures how far apart two colours are in brightness. Channels
 * are made linear, weighed into one luminance, and two luminances give a contrast ratio.
 */
#include "vask_ui/paint/color.hpp"

#include <algorithm>
#include <cmath>

namespace vask_ui::paint {
namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> Color::from_hex(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    text.remove_prefix(1);
    if (text.size() != 3 && text.size() != 6) return std::nullopt;
    int v[6];
    for (std::size_t i = 0; i < text.size(); ++i) {
        v[i] = hex_digit(text[i]);
        if (v[i] < 0) return std::nullopt;
    }
    // The short form repeats each digit, and d * 17 equals d * 16 + d: #f80 gives 255, 136, 0,
    // just as #ff8800 does.
    if (text.size() == 3) {
        return Color::rgb(static_cast<std::uint8_t>(v[0] * 17), static_cast<std::uint8_t>(v[1] * 17),
                          static_cast<std::uint8_t>(v[2] * 17));
    }
    return Color::rgb(static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
                      static_cast<std::uint8_t>(v[4] * 16 + v[5]));
}

double relative_luminance(const Color& color) {
    return 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
}

// The order of the arguments does not matter, as the lighter goes on top. Equal colours give 1;
// black against white gives 1.05 / 0.05 = 21.
double contrast_ratio(const Color& a, const Color& b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace vask_ui::paint
