#pragma once

#include <concepts>
#include <span>
#include <string>

#include "vask_ui/widget/parent.hpp"

namespace vask_ui::widget::card {

// A raised panel around one content widget.
class Card final : public Parent<Card> {
public:
    static constexpr double kPadding = 16.0;

    explicit Card(BoxedWidget content);
    template <std::derived_from<Widget> W>
    explicit Card(W content) : Card(boxed(std::move(content))) {}

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Card"; }
    LayoutRecord build_layout() const override;
    Size measure(const LayoutContext& context) const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;

private:
    friend Parent<Card>;
    std::span<BoxedWidget> held() { return child_list::one(content_); }
    std::span<const BoxedWidget> held() const { return child_list::one(content_); }

    BoxedWidget content_;
};

// A card with a title line (and an optional action widget at its end) above the body.
Card surface(std::string title, BoxedWidget action, BoxedWidget body);

}  // namespace vask_ui::widget::card
