#pragma once

// What the window owes its tree between rounds (a new layout, a whole repaint or a repaint of
// some areas) and when the next round is due. The tree is laid out and painted only when
// something asks for it: a rebuild, a resize, an event that changed a widget, an animation
// frame; between those the loop sleeps until an event, a wake or a widget's deadline.

#include <chrono>
#include <optional>
#include <vector>

#include "vask_ui/deadline_clock.hpp"
#include "vask_ui/geometry.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::launch {

using Clock = SteadyClock;

// A moving picture (the waiting bar) is repainted at most this often: about 30 frames a second.
inline constexpr std::chrono::milliseconds kAnimationInterval{33};
// Around a damaged rectangle, for edges drawn a little outside it: the focus ring reaches 4 px
// beyond its control.
inline constexpr double kDamageMargin = 4.0;

struct Repaint {
    bool whole = false;
    std::vector<Rect> areas;  // when not whole, in layout units
};

class FramePlan {
public:
    void request_layout() {
        layout_ = true;
        whole_ = true;
    }
    void request_repaint() { whole_ = true; }
    void add_damage(const Rect& area);

    bool layout_due() const { return layout_; }
    void laid_out() { layout_ = false; }

    // When an animation frame is due at `now`, the rectangles of the animating widgets become
    // damage, and the next frame is due one interval later.
    void animate(const widget::Widget& root, Clock::time_point now);
    // What to paint now, or nothing when no pixel is owed; the plan is cleared.
    std::optional<Repaint> take_repaint();

    // Until when the loop may sleep after a round at `now`: at once while something is owed,
    // else the next animation frame or the earliest wake deadline of the tree; absent means
    // until an event or a wake.
    std::optional<Clock::time_point> wake_at(const widget::Widget& root, Clock::time_point now) const;

private:
    bool layout_ = true;
    bool whole_ = true;
    std::vector<Rect> damage_;
    std::optional<Clock::time_point> next_animation_;
};

// The rectangles of the widgets that ask for animation frames themselves: the walk follows the
// children that ask and takes a widget's own rectangle where none of its children does.
void collect_animating(const widget::Widget& widget, std::vector<Rect>& areas);

}  // namespace vask_ui::launch
