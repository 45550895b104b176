#pragma once

// The base of the two containers that hold a list of children along one axis: a Row side by
// side, a Column one under another. Children come by `push`; `Self` says where each goes with
// `placements(area, context)`, one rectangle per child in order.

#include <concepts>
#include <span>
#include <utility>
#include <vector>

#include "vask_ui/widget/child_list.hpp"
#include "vask_ui/widget/parent.hpp"

namespace vask_ui::widget {

template <typename Self>
class Sequence : public TrackedParent<Self> {
public:
    // A missing child is left out.
    Self push(BoxedWidget child) && {
        if (child) children_.push_back(std::move(child));
        this->structure_dirty_ = true;
        this->layout_dirty_ = true;
        return std::move(static_cast<Self&>(*this));
    }
    template <std::derived_from<Widget> W>
    Self push(W child) && {
        return std::move(*this).push(boxed(std::move(child)));
    }

    void apply_layout(const Rect& rect, const LayoutContext& context) override {
        this->rect_ = rect;
        child_list::apply_all(children_, static_cast<const Self&>(*this).placements(rect, context), context);
        this->laid_out();
    }

protected:
    std::vector<BoxedWidget> children_;

private:
    friend Parent<Self>;
    std::span<BoxedWidget> held() { return children_; }
    std::span<const BoxedWidget> held() const { return children_; }
};

}  // namespace vask_ui::widget
