#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::column {

// Children one under another. With a bounded height, expanding children share the room that
// the others leave, and children whose content scrolls give up room when the others need it.
class Column final : public Widget {
public:
    Column() = default;  // no children, every setting clear, every length absent

    Column push(BoxedWidget child) &&;
    template <std::derived_from<Widget> W>
    Column push(W child) && { return std::move(*this).push(BoxedWidget(std::make_unique<W>(std::move(child)))); }

    // Settings, in storage order.
    std::uint8_t stretch = 0;     // children take the column's full width
    std::uint8_t fill_width = 0;  // the column takes all the width it is offered
    std::uint8_t center = 0;      // children narrower than the column are centred
    std::optional<double> spacing;  // between children; none when absent
    std::optional<double> inset;    // on all four sides
    std::optional<std::pair<double, double>> padding;  // horizontal, vertical

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Column"; }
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
    bool has_action_control_bindings() const override;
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

}  // namespace vask_ui::widget::column
