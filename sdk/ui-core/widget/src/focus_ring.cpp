/*
 * Paints a ring of two bands just outside a control. The outer band has the accent colour; the
 * inner one is picked to stand out from the control's own fill.
 */
#include "vask_ui/widget/focus_ring.hpp"

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::focus_ring {

Tones tones_for(const theme::Theme& theme, const paint::Color& control_fill) {
    const paint::Color fill = control_fill.with_alpha(1.0);
    // If the accent contrasts enough, both bands take it and read as one thick ring.
    if (paint::contrast_ratio(theme.accent, fill) >= kMinimumContrast) return Tones{theme.accent, theme.accent};
    // Otherwise the inner band takes whichever contrasts more with the fill, background or text; a
    // tie goes to the background.
    const bool background_stands_out =
        paint::contrast_ratio(theme.background, fill) >= paint::contrast_ratio(theme.text, fill);
    return Tones{background_stands_out ? theme.background : theme.text, theme.accent};
}

void draw(paint::Painter& painter, const theme::Theme& theme, const Rect& control, double radius,
          const paint::Color& control_fill, double opacity) {
    const Tones tones = tones_for(theme, control_fill);
    // A stroke is centred on its path: each band's path lies half a band out from its inner edge.
    painter.stroke_rect(layout::inset(control, -kBand / 2.0), tones.inner.with_alpha(opacity), kBand,
                        radius + kBand / 2.0);
    painter.stroke_rect(layout::inset(control, -1.5 * kBand), tones.outer.with_alpha(opacity), kBand,
                        radius + 1.5 * kBand);
}

}  // namespace vask_ui::widget::focus_ring
