#pragma once

// The base of the container types. A container keeps its children where its type wants them (a
// list, or one slot) and shows them to this base through `held()`; from there the lists that the
// shared defaults walk, the calls handed down the tree, the stored rectangle and the structure
// flag are answered the same way by every container.

#include <concepts>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "vask_ui/widget/child_list.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget {

// A widget value boxed to become a child.
template <std::derived_from<Widget> W>
BoxedWidget boxed(W widget) {
    return std::make_unique<W>(std::move(widget));
}

// `Self` gives its children, in its own order, from `held()` (a const and a mutable one) and
// lets this base call it.
template <typename Self>
class Parent : public Widget {
public:
    void sync() override { child_list::sync_all(held()); }
    bool update() override { return child_list::update_all(held()); }
    // Every child in order; a container that frames or clips its children draws them itself.
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override {
        child_list::draw_all(held(), painter, theme, scale, opacity, context);
    }
    void handle_event(const event::Event& event, event::EventContext& context) override {
        child_list::dispatch(held(), event, context);
    }
    std::vector<const Widget*> children() const override { return child_list::view(held()); }
    void for_each_child(const std::function<void(const Widget&)>& step) const override {
        for (const BoxedWidget& child : held()) step(*child);
    }
    std::vector<Widget*> children_mut() override { return child_list::view_mut(held()); }
    Rect get_rect() const override { return rect_; }
    bool wants_pointer_capture() const override { return child_list::any_wants_pointer_capture(held()); }
    // Its own change of structure, then every child's: each child's flag is taken on every call.
    bool take_structure_dirty() override {
        const bool own = std::exchange(structure_dirty_, false);
        return child_list::take_structure_dirty_all(held()) || own;
    }

protected:
    Rect rect_{};                   // where the last layout put the container
    bool structure_dirty_ = false;  // a child came since the toolkit last asked

private:
    std::span<BoxedWidget> held() { return static_cast<Self&>(*this).held(); }
    std::span<const BoxedWidget> held() const { return static_cast<const Self&>(*this).held(); }
};

// A container that keeps its own account of layout and drawing besides its children's: a new
// child wants a layout, and a layout wants a drawing at the new place.
template <typename Self>
class TrackedParent : public Parent<Self> {
public:
    bool needs_redraw() const override { return redraw_ || Widget::needs_redraw(); }
    void mark_drawn() override {
        redraw_ = false;
        Widget::mark_drawn();
    }
    bool is_layout_dirty() const override { return layout_dirty_ || Widget::is_layout_dirty(); }

protected:
    void laid_out() {
        layout_dirty_ = false;
        redraw_ = true;
    }

    bool layout_dirty_ = true;
    bool redraw_ = true;
};

}  // namespace vask_ui::widget
