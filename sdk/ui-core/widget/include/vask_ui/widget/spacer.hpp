/*
 * Lets a line of children stretch: the layout record sets expand and no size or content, so the
 * widget asks for a share of the free space and nothing more. Layout counts as dirty until the
 * first apply_layout stores a rectangle, and stays clean after that. It never asks for a redraw,
 * since both of its drawing operations are empty.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::spacer {

// Flexible empty room: it takes what its row or column has left over and draws nothing.
class Spacer final : public Widget {
public:
    Spacer() = default;

    std::vector<std::string> items;   // empty in every spacer
    std::uint8_t axis = 0;
    // Starts at 255, the value that one-byte optional answers use for absent.
    std::uint8_t limit = kAbsentByte;

    std::string type_name() const override { return "vask_ui::widget::spacer::Spacer"; }
    std::string_view short_type_name() const override { return "Spacer"; }
    LayoutRecord build_layout() const override {
        LayoutRecord record;
        record.expand = true;
        return record;
    }
    void apply_layout(const Rect& rect, const LayoutContext&) override {
        rect_ = rect;
        laid_out_ = true;
    }
    void draw(paint::Painter&, const theme::Theme&, double, double, const DrawContext&) const override {}
    Rect get_rect() const override { return rect_; }
    bool needs_redraw() const override { return false; }
    bool is_layout_dirty() const override { return !laid_out_; }
    void draw_with_presence(paint::Painter&, const theme::Theme&, double, double, const DrawContext&) const override {}

private:
    Rect rect_{};
    bool laid_out_ = false;
};

}  // namespace vask_ui::widget::spacer
