#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vask_ui/widget/sequence.hpp"

namespace vask_ui::widget::row {

// Children side by side. Expanding children share the room the others leave; with wrapping
// on, children that do not fit move to a new line.
class Row final : public Sequence<Row> {
public:
    Row() = default;  // no children, every setting clear

    // Settings, in storage order.
    std::uint8_t align_end = 0;   // pack children against the right edge
    std::uint8_t stretch = 0;     // children take the full line height
    std::uint8_t wrap = 0;        // children that do not fit start a new line
    std::optional<double> spacing;  // between children and between lines; 8 when absent

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Row"; }
    LayoutRecord build_layout() const override;

    // Where each child goes inside the area (one entry per child, in order).
    std::vector<Rect> placements(const Rect& area, const LayoutContext& context) const;
};

}  // namespace vask_ui::widget::row
