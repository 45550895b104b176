/*
 * Shows a picture from a shared pixel buffer. Layout reports the display size, reduced to the
 * width on offer; `picture_rect` fits the pixels into the final rectangle according to `mode`.
 * Drawing stops early if the buffer does not match the stated size.
 */
#include "vask_ui/widget/image.hpp"

#include <algorithm>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::image {

Image::Image(Pixels pixels, std::uint32_t width, std::uint32_t height)
    : width(width), height(height), display_width(width), display_height(height), pixels(std::move(pixels)) {}

Image Image::with_description(std::string text) && {
    description = std::move(text);
    return std::move(*this);
}

bool Image::pixels_valid() const {
    // The null test must come first, since `pixels->size()` dereferences the buffer.
    return pixels && width > 0 && height > 0 && layout::rgba_fits(pixels->size(), width, height);
}

Rect Image::picture_rect(const Rect& area) const {
    // Mode 0 stretches the picture over the area. The zero tests also guard the divisions below.
    if (mode == 0 || width == 0 || height == 0) return area;
    const double sx = area.width() / width;
    const double sy = area.height() / height;
    // Mode 1 covers the area, other modes fit inside it. A picture of 200 by 100 in a square of
    // 100 has scales 0.5 and 1: covering gives 200 by 100 starting at -50, fitting gives 100 by 50
    // starting 25 down.
    const double s = mode == 1 ? std::max(sx, sy) : std::min(sx, sy);
    const double w = width * s;
    const double h = height * s;
    const double x = area.x0 + (area.width() - w) / 2.0;
    const double y = area.y0 + (area.height() - h) / 2.0;
    return Rect{x, y, x + w, y + h};
}

LayoutRecord Image::build_layout() const {
    LayoutRecord record;
    const double w = display_width;
    const double h = display_height;
    record.content = [w, h](const LayoutContext& context) {
        if (w <= 0.0 || h <= 0.0) return Size{};
        const double avail = context.available.width;
        // Scales down but not up: 400 by 200 offered a width of 100 becomes 100 by 50. The offered
        // height plays no part.
        const double scale = layout::is_finite(avail) && avail < w ? avail / w : 1.0;
        return Size{w * scale, h * scale};
    };
    return record;
}

void Image::draw(paint::Painter& painter, const theme::Theme&, double, double, const DrawContext&) const {
    if (!visible || !pixels_valid()) return;
    const Rect dest = picture_rect(rect);
    if (dest.width() <= 0.0 || dest.height() <= 0.0) return;
    // Mode 1 is the one that can reach past `rect`, so it alone needs the clip.
    const bool clip = mode == 1;
    if (clip) painter.push_clip(rect);
    painter.shared_image(dest, pixels, width, height);
    if (clip) painter.pop_clip();
}

AccessibilityDescription Image::accessibility() const {
    return AccessibilityDescription{3, Role::Image, description.value_or(std::string{}), {}};
}

}  // namespace vask_ui::widget::image
