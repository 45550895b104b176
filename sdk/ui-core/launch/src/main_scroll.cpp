#include "main_scroll.hpp"

#include <vector>

#include "vask_ui/widget/scrollable.hpp"

namespace vask_ui::launch::main_scroll {
namespace {

using widget::scrollable::Scrollable;

// The scroll views that no other holds; those inside them lie within their bounds.
void outermost(widget::Widget& widget, std::vector<Scrollable*>& out) {
    if (auto* view = dynamic_cast<Scrollable*>(&widget)) {
        out.push_back(view);
        return;
    }
    for (widget::Widget* child : widget.children_mut()) {
        if (child != nullptr) outermost(*child, out);
    }
}

double area(const Rect& r) { return r.width() > 0.0 && r.height() > 0.0 ? r.width() * r.height() : 0.0; }

}  // namespace

bool take_stray_wheel(widget::Widget& root, const event::Scroll& scroll) {
    std::vector<Scrollable*> views;
    outermost(root, views);
    Scrollable* main = nullptr;
    for (Scrollable* view : views) {
        // Over a view that is at its end, the wheel does nothing, as it would anywhere in it.
        if (view->get_rect().contains(scroll.x, scroll.y)) return false;
        if (area(view->get_rect()) > 0.0 && (main == nullptr || area(view->get_rect()) > area(main->get_rect()))) {
            main = view;
        }
    }
    return main != nullptr && main->scroll_lines(scroll.dy);
}

}  // namespace vask_ui::launch::main_scroll
