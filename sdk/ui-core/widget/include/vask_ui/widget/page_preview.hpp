#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::page_preview {

// A document's page tile: a sheet outline, its label and which page of how many.
class PagePreview final : public Widget {
public:
    static constexpr double kTileWidth = 72.0;
    static constexpr double kTileHeight = 96.0;

    // The count is at least 1 and the current page lies between 1 and the count.
    PagePreview(std::string_view label, std::uint32_t current_page, std::uint32_t page_count);

    const std::string& label() const { return label_; }
    std::uint32_t current_page() const { return current_page_; }
    std::uint32_t page_count() const { return page_count_; }
    std::string page_text() const;

    std::string type_name() const override { return "vask_ui::widget::page_preview::PagePreview"; }
    std::string_view short_type_name() const override { return "PagePreview"; }
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext&) override { rect_ = rect; }
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    Rect get_rect() const override { return rect_; }
    AccessibilityDescription accessibility() const override;

private:
    std::string label_;
    std::uint32_t current_page_ = 1;
    std::uint32_t page_count_ = 1;
    Rect rect_{};
};

}  // namespace vask_ui::widget::page_preview
