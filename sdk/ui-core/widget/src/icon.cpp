/*
 * Paints a themed icon, chosen by number, as a centred square. Layout asks for a fixed side, and
 * drawing shrinks the square if the rectangle given is smaller.
 */
#include "vask_ui/widget/icon.hpp"

#include <algorithm>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::icon {

// Numbers outside the list fall back to "image-missing", so the painter gets a name in any case.
// The views refer to string literals and stay valid.
std::string_view icon_name(std::uint8_t icon) {
    switch (icon) {
        case 5: return "printer";
        case 18: return "list-add";
        case 19: return "system-search";
        case 23: return "x-office-document";
        case 28: return "scanner";
        case 38: return "go-previous";
        case 39: return "go-next";
        case 60: return "document-open-recent";
        case 70: return "dialog-information";
        case 76: return "view-refresh";
        default: return "image-missing";
    }
}

LayoutRecord IconWidget::build_layout() const {
    LayoutRecord record;
    const double side = size;
    record.width = side;
    record.height = side;
    return record;
}

void IconWidget::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity,
                      const DrawContext&) const {
    // A size of 24 in a rectangle of 40 by 16 gives a side of 16, starting 12 in from the left.
    const double side = std::min<double>({size, rect.width(), rect.height()});
    if (side <= 0.0) return;
    const double x = rect.x0 + (rect.width() - side) / 2.0;
    const double y = rect.y0 + (rect.height() - side) / 2.0;
    // Any style other than 1 or 2 takes the text colour.
    paint::Color color = style == 1 ? theme.accent : style == 2 ? theme.text_secondary : theme.text;
    painter.icon(Rect{x, y, x + side, y + side}, icon_name(icon), color.with_alpha(color.a * opacity));
}

// A rectangle still at zero is taken as not laid out yet.
bool IconWidget::is_layout_dirty() const { return layout::is_all_zeros(rect); }

}  // namespace vask_ui::widget::icon
