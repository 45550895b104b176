#pragma once

#include <optional>
#include <span>
#include <vector>

#include "vask_ui/widget/parent.hpp"

namespace vask_ui::widget::card {

// Cards in equal columns: as many columns as fit at the preferred column width, none
// narrower than the minimum; the cards of one grid row share the row's height.
class CardGrid final : public Parent<CardGrid> {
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
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    // Unlike the other containers, a grid does not ask its cards: it keeps the shared answer.
    bool wants_pointer_capture() const override { return Widget::wants_pointer_capture(); }

private:
    friend Parent<CardGrid>;
    std::span<BoxedWidget> held() { return cards; }
    std::span<const BoxedWidget> held() const { return cards; }

    std::vector<Rect> place(const Rect& area, const LayoutContext& context) const;
};

}  // namespace vask_ui::widget::card
