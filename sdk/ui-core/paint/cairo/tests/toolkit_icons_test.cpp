#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>

#include "../icon_theme.hpp"
#include "vask_ui/widget/icon.hpp"

namespace vask_ui::paint {
namespace {

// Every toolkit icon number the screens use must name an icon the installed theme has;
// otherwise the button shows the placeholder picture.
TEST(ToolkitIcons, EveryIconTheScreensUseIsInTheTheme) {
    const std::uint8_t used[] = {5, 18, 19, 23, 28, 38, 39, 60, 70, 76};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 24);
    cairo_t* cr = cairo_create(surface);
    for (std::uint8_t number : used) {
        const std::string_view name = widget::icon::icon_name(number);
        EXPECT_NE(name, "image-missing") << int(number);
        EXPECT_TRUE(icon_theme::draw_icon(cr, Rect{0, 0, 24, 24}, name, Color{0, 0, 0, 1}))
            << int(number) << " " << name;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace vask_ui::paint
