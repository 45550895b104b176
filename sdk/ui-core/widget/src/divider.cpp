/*
 * Measures and paints a straight line in the theme's border colour, with a set thickness across it
 * and the space offered along it.
 */
#include "vask_ui/widget/divider.hpp"

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::divider {

LayoutRecord Divider::build_layout() const {
    LayoutRecord record;
    // Copies are captured, so the content function does not depend on the divider staying alive.
    const double thick = thickness;
    const bool upright = vertical != 0;
    record.content = [thick, upright](const LayoutContext& context) {
        const double across = upright ? context.available.height : context.available.width;
        // An unbounded length cannot be filled, so the divider then asks for none.
        const double length = layout::is_finite(across) ? across : 0.0;
        return upright ? Size{thick, length} : Size{length, thick};
    };
    return record;
}

void Divider::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity,
                   const DrawContext&) const {
    Rect line = rect_;
    if (vertical) {
        line.y0 += inset_start;
        line.y1 -= inset_end;
    } else {
        line.x0 += inset_start;
        line.x1 -= inset_end;
    }
    // The insets can use up the line: 20 long with 12 off either end leaves -4, and nothing is
    // painted.
    if (line.width() <= 0.0 || line.height() <= 0.0) return;
    painter.fill_rect(line, theme.border.with_alpha(theme.border.a * opacity));
}

}  // namespace vask_ui::widget::divider
