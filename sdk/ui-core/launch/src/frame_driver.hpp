#pragma once

// One round of the window's work on its tree, apart from the window system: the tree updates,
// is laid out when the plan asks for it, and gets the pixels it is owed. The loop hands it the
// plan's requests from events and sleeps until `wake_at`.

#include <cstdint>
#include <functional>
#include <optional>

#include "frame_plan.hpp"
#include "vask_ui/paint/cairo_painter.hpp"
#include "vask_ui/paint/frame_surface.hpp"
#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::launch {

// Where frames go: the window, or an image in tests and benchmarks.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual Size logical_size() const = 0;
    virtual double scale() const = 0;
    // Paints the repaint's areas (all of the frame when whole) with the step and shows them.
    virtual void show(const paint::Color& background, const Repaint& repaint, const paint::FrameSurface::Step& step) = 0;
};

class FrameDriver {
public:
    FrameDriver(widget::Widget& root, FrameTarget& target, const paint::TextMeasurer& measurer,
                const theme::Theme& theme);

    FramePlan& plan() { return plan_; }
    // Work that must happen on the tree once a round, after its update (calls that came in
    // from other processes); true when it changed the tree, which is then laid out anew.
    void set_round_hook(std::function<bool()> hook) { round_hook_ = std::move(hook); }
    // What the window keeps across a rebuild (scroll offsets, focus) and what it draws over the
    // tree (its own notes); every part may be left empty.
    struct ViewHooks {
        std::function<void()> before_update;  // the tree is about to take in news
        std::function<void()> rebuilt;        // the tree was replaced
        std::function<bool()> laid_out;       // true: the tree changed and is laid out again
        std::function<void(paint::Painter&, Size)> draw_over;
        std::function<void()> painted;
    };
    void set_view_hooks(ViewHooks hooks) { view_ = std::move(hooks); }

    // The round after the events. True when the root took in news (the surface takes one
    // arrival per call), so the next round should come at once in case more is waiting.
    bool round(Clock::time_point now);
    std::optional<Clock::time_point> wake_at(Clock::time_point now) const { return plan_.wake_at(root_, now); }

private:
    void lay_out();
    void paint(const Repaint& repaint);

    widget::Widget& root_;
    FrameTarget& target_;
    const paint::TextMeasurer& measurer_;
    const theme::Theme& theme_;
    FramePlan plan_;
    std::function<bool()> round_hook_;
    ViewHooks view_;
    std::optional<Size> laid_out_size_;
    std::uint64_t pictures_seen_;
};

}  // namespace vask_ui::launch
