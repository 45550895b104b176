#pragma once

#include "vask_ui/paint/color.hpp"

namespace vask_ui::theme {

// The palette every widget draws with. Banners keep their own copy of the dark theme.
struct Theme {
    paint::Color background;
    paint::Color surface;        // cards and panels
    paint::Color surface_raised; // buttons, inputs
    paint::Color border;
    paint::Color text;
    paint::Color text_secondary;
    paint::Color accent;         // primary buttons, selection, focus ring
    paint::Color accent_text;
    paint::Color success;
    paint::Color warning;
    paint::Color error;
    paint::Color overlay;        // scrim over images, crop shade
    double corner_radius = 8.0;
    double font_size = 14.0;

    static Theme dark();
    static Theme light();
    bool operator==(const Theme&) const = default;
};

}  // namespace vask_ui::theme
