#include "vask_ui/launch/focus.hpp"

#include <algorithm>
#include <optional>

namespace vask_ui::launch::focus {
namespace {

template <typename Keep>
void walk(widget::Widget& widget, std::vector<widget::Widget*>& out, const Keep& keep) {
    if (keep(widget)) out.push_back(&widget);
    for (widget::Widget* child : widget.children_mut()) {
        if (child != nullptr) walk(*child, out, keep);
    }
}

std::optional<Rect> intersect(const Rect& a, const Rect& b) {
    const Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (!(r.x1 > r.x0) || !(r.y1 > r.y0)) return std::nullopt;
    return r;
}

bool holds_focusable(widget::Widget& widget) {
    for (widget::Widget* child : widget.children_mut()) {
        if (child == nullptr) continue;
        if ((child->is_focusable() && child->is_enabled()) || holds_focusable(*child)) return true;
    }
    return false;
}

bool is_scroll_view(const widget::Widget& widget) { return widget.short_type_name() == "Scrollable"; }

constexpr double kFar = 1e12;

struct Stop {
    widget::Widget* widget;
    bool in_view;  // some of it is on screen now, without scrolling
};

// Collects the controls that Tab may reach. `reach` is where a widget can be brought into sight:
// the window cut by every clipping ancestor, except that a scroll view cuts only sideways, since
// scrolling brings the rest of its content into sight. `view` is what is on screen now.
void collect(widget::Widget& widget, const Rect& reach, const std::optional<Rect>& view, std::vector<Stop>& out) {
    const Rect rect = widget.get_rect();
    if (!intersect(rect, reach)) return;
    const std::optional<Rect> seen = view ? intersect(rect, *view) : std::nullopt;
    const bool scroll_view = is_scroll_view(widget);
    // A scroll view is a stop of its own only when nothing inside it can take the focus; else
    // the focus goes to its controls and the view follows them.
    if (widget.is_focusable() && widget.is_enabled() && (!scroll_view || !holds_focusable(widget))) {
        out.push_back(Stop{&widget, seen.has_value()});
    }
    Rect inner_reach = reach;
    std::optional<Rect> inner_view = view;
    if (std::optional<Rect> clip = widget.child_clip_rect()) {
        inner_view = inner_view ? intersect(*inner_view, *clip) : std::nullopt;
        Rect cut = *clip;
        if (scroll_view) {
            cut.y0 = -kFar;
            cut.y1 = kFar;
        }
        const std::optional<Rect> clipped = intersect(inner_reach, cut);
        if (!clipped) return;
        inner_reach = *clipped;
    }
    if (scroll_view) {
        inner_reach.y0 = -kFar;
        inner_reach.y1 = kFar;
    }
    for (widget::Widget* child : widget.children_mut()) {
        if (child != nullptr) collect(*child, inner_reach, inner_view, out);
    }
}

std::vector<Stop> stops(widget::Widget& root) {
    std::vector<Stop> out;
    const Rect window = root.get_rect();
    collect(root, window, window, out);
    return out;
}

// Where Tab goes from a focused widget that is not a stop itself (a scroll view, a control out
// of reach): the next stop after it in tree order.
std::size_t next_in_tree_order(widget::Widget& root, const std::vector<Stop>& order, const widget::Widget& from,
                               bool backwards) {
    std::vector<widget::Widget*> all;
    walk(root, all, [](const widget::Widget&) { return true; });
    auto index_of = [&](const widget::Widget* w) {
        return static_cast<std::size_t>(std::find(all.begin(), all.end(), w) - all.begin());
    };
    const std::size_t here = index_of(&from);
    if (backwards) {
        for (std::size_t i = order.size(); i-- > 0;) {
            if (index_of(order[i].widget) < here) return i;
        }
        return order.size() - 1;
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (index_of(order[i].widget) > here) return i;
    }
    return 0;
}

// With nothing focused, Tab starts at the first control on screen (Shift+Tab at the last).
std::size_t first_in_view(const std::vector<Stop>& order, bool backwards) {
    if (backwards) {
        for (std::size_t i = order.size(); i-- > 0;) {
            if (order[i].in_view) return i;
        }
        return order.size() - 1;
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].in_view) return i;
    }
    return 0;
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

std::vector<widget::Widget*> tab_order(widget::Widget& root) {
    std::vector<widget::Widget*> out;
    for (const Stop& stop : stops(root)) out.push_back(stop.widget);
    return out;
}

widget::Widget* move(widget::Widget& root, bool backwards) {
    const std::vector<Stop> order = stops(root);
    if (order.empty()) return nullptr;
    const std::vector<widget::Widget*> now = focused(root);
    std::size_t next = first_in_view(order, backwards);
    if (!now.empty()) {
        auto at = std::find_if(order.begin(), order.end(), [&](const Stop& s) { return s.widget == now.front(); });
        if (at != order.end()) {
            const std::size_t i = static_cast<std::size_t>(at - order.begin());
            next = backwards ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
        } else {
            next = next_in_tree_order(root, order, *now.front(), backwards);
        }
    }
    for (widget::Widget* w : now) w->set_focus(false);
    widget::Widget* target = order[next].widget;
    target->set_focus(true);
    root.reveal_descendant(target);
    return target;
}

}  // namespace vask_ui::launch::focus
