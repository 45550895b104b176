#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vask_ui/widget/parent.hpp"

namespace vask_ui::widget::container {

// At most one child in a box of set or limited size; without a child, a fixed space.
class Container final : public Parent<Container> {
public:
    Container() = default;

    Container with_child(BoxedWidget child) &&;
    template <std::derived_from<Widget> W>
    Container with_child(W child) && { return std::move(*this).with_child(boxed(std::move(child))); }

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
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    bool query_false_70() const override { return clip != 0; }

private:
    friend Parent<Container>;
    std::span<BoxedWidget> held() { return child_list::one(child_); }
    std::span<const BoxedWidget> held() const { return child_list::one(child_); }

    BoxedWidget child_;
};

}  // namespace vask_ui::widget::container
