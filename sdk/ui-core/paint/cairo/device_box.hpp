#pragma once

// Where a rectangle of the drawing falls in device pixels, for pictures that are kept at their
// size on screen and laid down on whole pixels there.

#include <cairo.h>

#include <cmath>
#include <optional>

#include "vask_ui/geometry.hpp"

namespace vask_ui::paint {

struct DeviceBox {
    double x = 0.0;  // the top-left corner, on a whole pixel
    double y = 0.0;
    int width = 0;
    int height = 0;
};

// Absent for a box that is not a number, rotated or mirrored away, under a pixel, or larger
// than `largest` a side.
inline std::optional<DeviceBox> device_box(cairo_t* cr, const Rect& rect, int largest) {
    double x = rect.x0;
    double y = rect.y0;
    double w = rect.width();
    double h = rect.height();
    cairo_user_to_device(cr, &x, &y);
    cairo_user_to_device_distance(cr, &w, &h);
    if (!std::isfinite(x) || !std::isfinite(y) || !(w >= 0.5) || !(h >= 0.5) || w > largest || h > largest) {
        return std::nullopt;
    }
    return DeviceBox{std::round(x), std::round(y), static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

}  // namespace vask_ui::paint
