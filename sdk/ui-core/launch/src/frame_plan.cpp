/*
 * Gathers requests until the driver takes them, and tells the loop how long it may sleep. Damage
 * and whole repaints pile up side by side, and taking them empties both. Animation adds to the
 * damage, so animate has to run before take_repaint, and wake_at after it, or the answer is to
 * wake at once.
 */
#include "frame_plan.hpp"

#include <cmath>

namespace vask_ui::launch {
namespace {

bool has_area(const Rect& r) { return r.width() > 0.0 && r.height() > 0.0; }

}  // namespace

void FramePlan::add_damage(const Rect& area) {
    // A rectangle with a side that is not a number cannot be trusted to cover what changed.
    if (!std::isfinite(area.x0) || !std::isfinite(area.y0) || !std::isfinite(area.x1) || !std::isfinite(area.y1)) {
        whole_ = true;
        return;
    }
    // Dropped before the margin is added, which would turn an empty rectangle into a real area.
    // One from 10,10 to 30,20 grows to 6,6 to 34,24.
    if (!has_area(area)) return;
    damage_.push_back(Rect{area.x0 - kDamageMargin, area.y0 - kDamageMargin, area.x1 + kDamageMargin,
                           area.y1 + kDamageMargin});
}

void FramePlan::animate(const widget::Widget& root, Clock::time_point now) {
    if (!root.needs_animation_frame()) {
        next_animation_.reset();
        return;
    }
    if (next_animation_ && now < *next_animation_) return;
    std::vector<Rect> areas;
    collect_animating(root, areas);
    // A frame due at 100 ms and run at 110 puts the next at 133; run at 140, a full interval late,
    // it restarts the rhythm at 173.
    for (const Rect& area : areas) add_damage(area);
    // Frames keep their rhythm, but a late round does not bring a burst of catching up.
    next_animation_ = next_animation_ && now - *next_animation_ < kAnimationInterval ? *next_animation_ + kAnimationInterval
                                                                                    : now + kAnimationInterval;
}

std::optional<Repaint> FramePlan::take_repaint() {
    std::optional<Repaint> owed;
    if (whole_) {
        owed = Repaint{true, {}};
    } else if (!damage_.empty()) {
        owed = Repaint{false, std::move(damage_)};
    }
    whole_ = false;
    // Areas under a whole repaint are covered by it and go too; after the move above, clear also
    // makes the vector surely empty.
    damage_.clear();
    return owed;
}

std::optional<Clock::time_point> FramePlan::wake_at(const widget::Widget& root, Clock::time_point now) const {
    if (layout_ || whole_ || !damage_.empty()) return now;
    std::optional<Clock::time_point> at;
    // Without a due time, the animation began after the last animate call and gets its first frame
    // at once.
    if (root.needs_animation_frame()) at = next_animation_.value_or(now);
    if (std::optional<Deadline> deadline = root.next_wake_deadline()) {
        const Clock::time_point when = time_of(*deadline);
        if (!at || when < *at) at = when;
    }
    return at;
}

void collect_animating(const widget::Widget& widget, std::vector<Rect>& areas) {
    bool child_asks = false;
    widget.for_each_child([&](const widget::Widget& child) {
        if (!child.needs_animation_frame()) return;
        child_asks = true;
        collect_animating(child, areas);
    });
    // A child that asks stands in for its parent even when its own rectangle is empty and adds
    // nothing.
    if (child_asks) return;
    const Rect own = widget.get_rect();
    if (has_area(own)) areas.push_back(own);
}

}  // namespace vask_ui::launch
