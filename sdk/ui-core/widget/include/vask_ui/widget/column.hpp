#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "vask_ui/widget/sequence.hpp"

namespace vask_ui::widget::column {

// Children one under another. With a bounded height, expanding children share the room that
// the others leave, and children whose content scrolls give up room when the others need it.
class Column final : public Sequence<Column> {
public:
    Column() = default;  // no children, every setting clear, every length absent

    // Settings, in storage order.
    std::uint8_t stretch = 0;     // children take the column's full width
    std::uint8_t fill_width = 0;  // the column takes all the width it is offered
    std::uint8_t center = 0;      // children narrower than the column are centred
    std::optional<double> spacing;  // between children; none when absent
    std::optional<double> inset;    // on all four sides
    std::optional<std::pair<double, double>> padding;  // horizontal, vertical

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Column"; }
    LayoutRecord build_layout() const override;

    // Where each child goes inside the area (one entry per child, in order).
    std::vector<Rect> placements(const Rect& area, const LayoutContext& context) const;
};

}  // namespace vask_ui::widget::column
