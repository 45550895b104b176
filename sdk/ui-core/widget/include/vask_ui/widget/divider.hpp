/*
 * A leaf widget that draws one line and keeps the rectangle from its last layout, which later
 * position queries are answered from.
 */
#pragma once

#include <cstdint>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::divider {

// A thin line across the width it is given.
class Divider final : public Widget {
public:
    Divider() = default;

    float thickness = 1.0f;
    float inset_start = 0.0f;
    float inset_end = 0.0f;
    std::uint8_t vertical = 0;

    std::string type_name() const override { return "vask_ui::widget::divider::Divider"; }
    std::string_view short_type_name() const override { return "Divider"; }
    LayoutRecord build_layout() const override;
    // The rectangle is kept whole, with neither inset taken off, so get_rect reports the full area
    // given by layout.
    void apply_layout(const Rect& rect, const LayoutContext&) override { rect_ = rect; }
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    Rect get_rect() const override { return rect_; }

private:
    Rect rect_{};
};

}  // namespace vask_ui::widget::divider
