#include "vask_ui/widget/page_preview.hpp"

#include <algorithm>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"

namespace vask_ui::widget::page_preview {

PagePreview::PagePreview(std::string_view label, std::uint32_t current_page, std::uint32_t page_count)
    : label_(label), page_count_(std::max<std::uint32_t>(page_count, 1)) {
    // Pages count from 1, so 0 becomes 1 and page 12 of 10 becomes 10. page_count_ is already at
    // least 1 here.
    current_page_ = current_page == 0 ? 1 : std::min(current_page, page_count_);
}

std::string PagePreview::page_text() const {
    return "Page " + std::to_string(current_page_) + " of " + std::to_string(page_count_);
}

LayoutRecord PagePreview::build_layout() const {
    LayoutRecord record;
    record.width = kTileWidth;
    record.height = kTileHeight;
    return record;
}

void PagePreview::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity,
                       const DrawContext&) const {
    // A sheet in the A-series shape, centred in the tile.
    const double sheet_height = std::min(rect_.height() - 18.0, rect_.width() * 1.414);
    // The 18 units kept for the caption can use up a low tile; then the caption is left out too.
    if (sheet_height <= 0.0) return;
    // A rectangle of 100 x 130 gives a height of 112 and a width of about 79.
    const double sheet_width = sheet_height / 1.414;
    const double x = rect_.x0 + (rect_.width() - sheet_width) / 2.0;
    const Rect sheet{x, rect_.y0, x + sheet_width, rect_.y0 + sheet_height};
    painter.fill_rect(sheet, paint::Color{1.0, 1.0, 1.0, opacity}, 2.0);
    painter.stroke_rect(sheet, theme.border.with_alpha(theme.border.a * opacity), 1.0, 2.0);
    const paint::Color ink = theme.text_secondary.with_alpha(0.35 * opacity);
    for (int line = 0; line < 5; ++line) {
        // The lines sit at 20, 32, 44, 56 and 68 percent of the sheet's height.
        const double y = sheet.y0 + sheet_height * (0.2 + 0.12 * line);
        painter.line(Point{sheet.x0 + sheet_width * 0.15, y}, Point{sheet.x1 - sheet_width * 0.15, y}, ink, 1.0);
    }
    paint::TextStyle caption;
    caption.size = 11.0;
    caption.align = paint::TextAlign::Center;
    caption.color = theme.text_secondary.with_alpha(theme.text_secondary.a * opacity);
    painter.text(Rect{rect_.x0, sheet.y1 + 2.0, rect_.x1, rect_.y1}, page_text(), caption, false);
}

AccessibilityDescription PagePreview::accessibility() const {
    return AccessibilityDescription{3, Role::Image, label_ + ", " + page_text(), {}};
}

}  // namespace vask_ui::widget::page_preview
