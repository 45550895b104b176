#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::row {

// Children side by side. Expanding children share the room the others leave; with wrapping
// on, children that do not fit move to a new line.
class Row final : public Widget {
public:
    Row() = default;  // no children, every setting clear

    Row push(BoxedWidget child) &&;
    template <std::derived_from<Widget> W>
    Row push(W child) && { return std::move(*this).push(BoxedWidget(std::make_unique<W>(std::move(child)))); }

    // Settings, in storage order.
    std::uint8_t align_end = 0;   // pack children against the right edge
    std::uint8_t stretch = 0;     // children take the full line height
    std::uint8_t wrap = 0;        // children that do not fit start a new line
    std::optional<double> spacing;  // between children and between lines; 8 when absent

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Row"; }
    void sync() override;
    bool update() override;
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    std::vector<const Widget*> children() const override;
    void for_each_child(const std::function<void(const Widget&)>& step) const override;
    std::vector<Widget*> children_mut() override;
    Rect get_rect() const override { return rect_; }
    bool needs_commit() const override;
    void on_commit() override;
    std::optional<Record> presence_key() const override { return std::nullopt; }
    std::optional<Record> permission_scope() const override { return std::nullopt; }
    Outcome start_resource_operation_with_document(const DocumentContext& document, std::uint8_t kind,
                                                   std::string_view operation, std::string_view payload,
                                                   const Record& further) override;
    bool wants_pointer_capture() const override;
    bool take_structure_dirty() override;
    bool needs_redraw() const override;
    void collect_damage(std::vector<Rect>& damage) const override;
    void mark_drawn() override;
    void release_scene_cache() override;
    bool is_layout_dirty() const override;
    void draw_with_presence(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                            const DrawContext& context) const override;

    // Where each child goes inside the area (one entry per child, in order).
    std::vector<Rect> placements(const Rect& area, const LayoutContext& context) const;

private:
    std::vector<BoxedWidget> children_;
    Rect rect_{};
    bool structure_dirty_ = false;
    bool layout_dirty_ = true;
    bool redraw_ = true;
};

}  // namespace vask_ui::widget::row
