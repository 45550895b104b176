#pragma once

// The one sign of the keyboard focus on every kind of control: a ring of two bands around the
// control. The outer band is the accent, which stands out from the window's background and from
// cards in both themes; the inner band, next to the control, is the accent too where that stands
// out from the control's own fill, and otherwise a tone that does (the blue primary buttons get
// a band of the background's colour between them and the ring).

#include "vask_ui/geometry.hpp"
#include "vask_ui/paint/color.hpp"

namespace vask_ui::paint { class Painter; }
namespace vask_ui::theme { struct Theme; }

namespace vask_ui::widget::focus_ring {

inline constexpr double kBand = 2.0;           // each band's width
inline constexpr double kReach = 2.0 * kBand;  // how far the ring reaches beyond the control
// The least contrast the ring keeps with what lies next to it.
inline constexpr double kMinimumContrast = 3.0;

struct Tones {
    paint::Color inner;  // next to the control
    paint::Color outer;  // next to what lies around the control
};

Tones tones_for(const theme::Theme& theme, const paint::Color& control_fill);

// Draws the ring around `control` (its corners rounded by `radius`), outside it.
void draw(paint::Painter& painter, const theme::Theme& theme, const Rect& control, double radius,
          const paint::Color& control_fill, double opacity);

}  // namespace vask_ui::widget::focus_ring
