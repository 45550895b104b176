#pragma once

// Spacing and framing shared by every screen, and the supply line with its level bar.

#include <string_view>

#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

using vask_ui::widget::BoxedWidget;

// Content widths that `page_frame` caps a screen at.
inline constexpr float page_width_narrow = 920.0f;
inline constexpr float page_width_wide = 1120.0f;

// Room between a screen's content and the window's edges.
inline constexpr double kScreenInset = 24.0;

// An empty box of the given height: every vertical space between stacked pieces.
BoxedWidget gap(float height);

// Centres the child in the window with its width capped at `max_width`.
BoxedWidget page_frame(BoxedWidget child, float max_width);

// A whole screen: the column inset from the window's edges, scrolling as one (its header with it),
// inside `page_frame` at `max_width`.
BoxedWidget scrolling_page(vask_ui::widget::column::Column screen, float max_width);

// Takes the room that is left in a row, so that the child does not run past the row's end.
BoxedWidget expanding(BoxedWidget child);

// "{label}: {value}" over a bar at `fraction` labelled "{label} level".
BoxedWidget supply_row(std::string_view label, std::string_view value, double fraction);

}  // namespace pagewell::screens
