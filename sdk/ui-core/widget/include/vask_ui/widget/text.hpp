/*
 * Holds a piece of text with its style settings and tells the toolkit when it has to be placed or
 * painted again. Two separate flags carry that: needs_redraw answers from one and is_layout_dirty
 * from the other. The theme is passed in when a style is asked for and is not stored here.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::text {

// A label or sentence; it wraps at the width it is given.
class Text final : public Widget {
public:
    explicit Text(std::string content);

    // Style setters raise both change flags: the text must be measured and drawn again.
    void set_size(float size);
    void set_secondary(bool secondary);
    void set_weight(std::uint8_t weight);  // 0 regular, 1 medium, 2 heading
    // Raises neither change flag, unlike the style setters; the id is only handed out through
    // widget_id.
    void set_id(std::optional<std::string> id) { id_ = std::move(id); }

    // The words come in through the constructor and have no setter. The reference is valid only as
    // long as this widget lives.
    const std::string& content() const { return content_; }
    float size() const { return size_; }
    bool secondary() const { return secondary_; }
    std::uint8_t weight() const { return weight_; }
    bool redraw_changed() const { return redraw_changed_; }
    bool layout_changed() const { return layout_changed_; }
    paint::TextStyle style(const theme::Theme& theme) const;

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Text"; }
    LayoutRecord build_layout() const override;
    Size measure(const LayoutContext& context) const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    Rect get_rect() const override { return rect_; }
    std::optional<std::string> widget_id() const override { return id_; }
    AccessibilityDescription accessibility() const override;
    bool needs_redraw() const override { return redraw_changed_; }
    bool is_layout_dirty() const override { return layout_changed_; }
    void mark_drawn() override;

private:
    std::string content_;
    std::optional<std::string> id_;
    float size_ = 14.0f;
    bool secondary_ = false;
    std::uint8_t weight_ = 0;
    Rect rect_{};
    // Both flags start true, so a new text asks for layout and drawing even if no setter was ever
    // called.
    bool redraw_changed_ = true;
    bool layout_changed_ = true;
};

}  // namespace vask_ui::widget::text
