#pragma once

#include <optional>
#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::card {

// Cards in equal columns: as many columns as fit at the preferred column width, none
// narrower than the minimum; the cards of one grid row share the row's height.
class CardGrid final : public Widget {
public:
    static constexpr double kGap = 16.0;

    CardGrid() = default;
    explicit CardGrid(std::vector<BoxedWidget> cards) : cards(std::move(cards)) {}

    std::vector<BoxedWidget> cards;
    std::optional<double> min_column_width;
    std::optional<double> max_column_width;
    double column_width = 420.0;
    std::vector<Rect> cells;  // where the last layout put each card

    // Columns for a width.
    std::size_t column_count(double width) const;

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "CardGrid"; }
    void sync() override;
    bool update() override;
    LayoutRecord build_layout() const override;
    bool adjust_layout_style() const override { return false; }
    bool adjust_layout_with_measure() const override { return adjust_layout_style(); }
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
    bool take_structure_dirty() override;
    void mark_drawn() override;

private:
    std::vector<Rect> place(const Rect& area, const LayoutContext& context) const;
    Rect rect_{};
};

}  // namespace vask_ui::widget::card
