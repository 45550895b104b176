#include "focus.hpp"

#include <algorithm>

namespace vask_ui::launch::focus {
namespace {

template <typename Keep>
void walk(widget::Widget& widget, std::vector<widget::Widget*>& out, const Keep& keep) {
    if (keep(widget)) out.push_back(&widget);
    for (widget::Widget* child : widget.children_mut()) {
        if (child != nullptr) walk(*child, out, keep);
    }
}

}  // namespace

std::vector<widget::Widget*> focused(widget::Widget& root) {
    std::vector<widget::Widget*> out;
    walk(root, out, [](const widget::Widget& w) { return w.is_focused(); });
    return out;
}

void keep_only_new(const std::vector<widget::Widget*>& before, widget::Widget& root) {
    const std::vector<widget::Widget*> now = focused(root);
    const bool someone_new = std::any_of(now.begin(), now.end(), [&](widget::Widget* w) {
        return std::find(before.begin(), before.end(), w) == before.end();
    });
    if (!someone_new) return;
    for (widget::Widget* w : now) {
        if (std::find(before.begin(), before.end(), w) != before.end()) w->set_focus(false);
    }
}

bool move(widget::Widget& root, bool backwards) {
    std::vector<widget::Widget*> order;
    walk(root, order, [](const widget::Widget& w) { return w.is_focusable() && w.is_enabled(); });
    if (order.empty()) return false;
    const std::vector<widget::Widget*> now = focused(root);
    std::size_t next = backwards ? order.size() - 1 : 0;
    if (!now.empty()) {
        auto at = std::find(order.begin(), order.end(), now.front());
        if (at != order.end()) {
            const std::size_t i = static_cast<std::size_t>(at - order.begin());
            next = backwards ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
        }
    }
    for (widget::Widget* w : now) w->set_focus(false);
    order[next]->set_focus(true);
    return true;
}

}  // namespace vask_ui::launch::focus
