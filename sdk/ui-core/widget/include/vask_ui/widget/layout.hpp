#pragma once

// Measuring helpers shared by the widget types: a child's size as its layout record asks for
// it, and text sizes with a fallback when no measurer is at hand.

#include <cstdint>
#include <optional>
#include <string_view>

#include "vask_ui/geometry.hpp"
#include "vask_ui/paint/painter.hpp"
#include "vask_ui/widget/records.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::layout {

inline constexpr double kUnbounded = 1e12;  // stands in for an infinite extent in arithmetic

bool is_finite(double value);
// Each coordinate compares equal to 0.0 (so -0.0 counts as zero).
bool is_all_zeros(const Rect& rect);
Rect inset(const Rect& rect, double amount);
LayoutContext offer(const LayoutContext& context, double width, double height);

// The size a widget takes when offered the context's space: its content size, then its fixed
// width and height, then its minimum and maximum limits. Never negative, never NaN.
Size preferred_size(const Widget& widget, const LayoutContext& context);
// The same record applied to a content size.
Size apply_limits(const LayoutRecord& record, Size content);

// The record of a widget whose content size is its own `measure`.
LayoutRecord measured_by(const Widget& widget);
// The record of a bar of fixed height across all the width it is offered, or `unbounded_width`
// when the offer has no bound.
LayoutRecord full_width(double height, double unbounded_width);

// With no measurer, an estimate from the character count, so layout still works in tests.
Size text_size(const LayoutContext& context, std::string_view text, const paint::TextStyle& style,
               std::optional<double> wrap_width);

// The pointer position that the event carries, if any.
std::optional<Point> pointer_of(const event::Event& event);

// True when the buffer holds exactly width x height RGBA pixels (no overflow on the way).
bool rgba_fits(std::size_t byte_count, std::uint32_t width, std::uint32_t height);

}  // namespace vask_ui::widget::layout
