#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::card {

// A raised panel around one content widget.
class Card final : public Widget {
public:
    static constexpr double kPadding = 16.0;

    explicit Card(BoxedWidget content);
    template <std::derived_from<Widget> W>
    explicit Card(W content) : Card(BoxedWidget(std::make_unique<W>(std::move(content)))) {}

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Card"; }
    void sync() override;
    bool update() override;
    LayoutRecord build_layout() const override;
    Size measure(const LayoutContext& context) const override;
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
    bool wants_pointer_capture() const override;
    bool take_structure_dirty() override;
    void mark_drawn() override;
    void draw_with_presence(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                            const DrawContext& context) const override;

private:
    BoxedWidget content_;
    Rect rect_{};
};

// A card with a title line (and an optional action widget at its end) above the body.
Card surface(std::string title, BoxedWidget action, BoxedWidget body);

}  // namespace vask_ui::widget::card
