#pragma once

#include <cstdint>
#include <string_view>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::icon {

// The desktop icon-theme name of a toolkit icon number; unknown numbers show a placeholder.
std::string_view icon_name(std::uint8_t icon);

// One square icon of the toolkit's set.
class IconWidget final : public Widget {
public:
    IconWidget() = default;
    IconWidget(std::uint8_t icon, float size, std::uint32_t style) : size(size), style(style), icon(icon) {}

    Rect rect{};
    double stroke = 1.5;
    float size = 24.0f;
    std::uint32_t style = 0;  // 0 text colour, 1 accent, 2 secondary text
    std::uint8_t icon = 0;

    std::string type_name() const override { return "vask_ui::widget::icon::IconWidget"; }
    std::string_view short_type_name() const override { return "IconWidget"; }
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& placed, const LayoutContext&) override { rect = placed; }
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    Rect get_rect() const override { return rect; }
    bool is_layout_dirty() const override;
};

}  // namespace vask_ui::widget::icon
