#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::container {

// At most one child in a box of set or limited size; without a child, a fixed space.
class Container final : public Widget {
public:
    Container() = default;

    Container with_child(BoxedWidget child) &&;
    template <std::derived_from<Widget> W>
    Container with_child(W child) && { return std::move(*this).with_child(BoxedWidget(std::make_unique<W>(std::move(child)))); }

    std::vector<std::string> style_classes;  // empty in every container of the program
    std::optional<std::string> style;        // absent in every container of the program
    // Sizes, in storage order.
    std::optional<float> padding;
    std::optional<float> width;
    std::optional<float> max_width;
    std::optional<float> min_width;
    std::optional<float> height;
    // One-byte settings, in storage order.
    std::uint8_t fill = 0;         // the child takes the whole inner height as well as the width
    std::uint8_t clip = 0;         // reported by query_false_70; the child is drawn clipped to the box
    std::uint8_t center = 0;       // a child narrower than the box is centred instead of stretched
    std::uint8_t fit_content = 1;  // without a set width the box is as wide as its child
    std::uint8_t expand = 0;       // takes a share of the free room in a row or column

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Container"; }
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
    bool query_false_70() const override { return clip != 0; }
    bool needs_commit() const override;
    void on_commit() override;
    std::optional<Record> presence_key() const override { return std::nullopt; }
    std::optional<Record> permission_scope() const override { return std::nullopt; }
    Outcome start_resource_operation_with_document(const DocumentContext& document, std::uint8_t kind,
                                                   std::string_view operation, std::string_view payload,
                                                   const Record& further) override;
    bool wants_pointer_capture() const override;
    bool take_structure_dirty() override;
    void mark_drawn() override;
    void draw_with_presence(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                            const DrawContext& context) const override;

private:
    BoxedWidget child_;
    Rect rect_{};
    bool structure_dirty_ = false;
};

}  // namespace vask_ui::widget::container
