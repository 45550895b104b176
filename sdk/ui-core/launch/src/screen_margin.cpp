/*
 * Walks down from the root through single children until a column decides: the margin when it has
 * neither inset nor padding, otherwise zero, and zero too when none of the first eight widgets is
 * a column.
 */
#include "screen_margin.hpp"

#include "vask_ui/widget/column.hpp"

namespace vask_ui::launch::screen_margin {

double for_screen(widget::Widget& root) {
    widget::Widget* top = &root;
    for (int depth = 0; depth < 8; ++depth) {
        if (auto* column = dynamic_cast<widget::column::Column*>(top)) {
            return column->inset || column->padding ? 0.0 : kMargin;
        }
        const std::vector<widget::Widget*> children = top->children_mut();
        if (children.size() != 1 || children.front() == nullptr) return 0.0;
        top = children.front();
    }
    return 0.0;
}

}  // namespace vask_ui::launch::screen_margin
