#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::image {

using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

// A picture of 8-bit RGBA pixels, row by row. A buffer that does not hold exactly
// width x height x 4 bytes is never read: the image then draws nothing.
class Image final : public Widget {
public:
    Image(Pixels pixels, std::uint32_t width, std::uint32_t height);

    Image with_description(std::string description) &&;

    std::optional<std::string> description;
    std::uint32_t rotation = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t display_width = 0;
    std::uint32_t display_height = 0;
    Pixels pixels;
    std::uint8_t mode = 2;  // 0 stretch to fill, 1 cover, 2 fit inside keeping the shape
    Rect rect{};
    bool smooth = true;
    bool visible = true;

    bool pixels_valid() const;
    // Where the picture lands inside the area for the mode.
    Rect picture_rect(const Rect& area) const;

    std::string type_name() const override { return "vask_ui::widget::image::Image"; }
    std::string_view short_type_name() const override { return "Image"; }
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& placed, const LayoutContext&) override { rect = placed; }
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    Rect get_rect() const override { return rect; }
    AccessibilityDescription accessibility() const override;
};

}  // namespace vask_ui::widget::image
