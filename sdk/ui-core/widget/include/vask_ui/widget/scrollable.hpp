#pragma once

#include <concepts>
#include <optional>
#include <span>
#include <utility>

#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/parent.hpp"

namespace vask_ui::widget::scrollable {

struct Axis {
    double line_step = 24.0;    // pixels per wheel notch or arrow key
    double page_factor = 0.9;   // share of the viewport that a page key moves
    bool enabled = false;
    bool always_show_bar = false;
};

// One child in a viewport that scrolls vertically (the child is as tall as it wants to be).
class Scrollable final : public TrackedParent<Scrollable> {
public:
    Scrollable();

    Scrollable with_child(BoxedWidget child) &&;
    template <std::derived_from<Widget> W>
    Scrollable with_child(W child) && { return std::move(*this).with_child(boxed(std::move(child))); }

    Axis vertical;    // first axis: enabled
    Axis horizontal;  // second axis: not used by the program
    float momentum_decay = 0.92f;
    std::optional<LocalState<float>> offset_cell;
    std::optional<LocalState<std::pair<float, float>>> offset_pair_cell;
    bool keep_bar_space = false;

    double offset() const { return offset_; }
    double max_offset() const;
    // Scrolls by the distance, kept within the content.
    void scroll_by(double distance);
    // A turn of the wheel by `lines`, a line being the view's own step; false when the view was
    // already at its end that way.
    bool scroll_lines(double lines);
    // Takes over the offset of the view that this one replaces; the next layout keeps it within
    // this view's content.
    void restore_offset(double offset);

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Scrollable"; }
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    const void* as_any() const override { return this; }
    bool reveal_descendant(const Widget* target) override;
    std::optional<Rect> child_clip_rect() const override { return rect_; }
    bool is_focusable() const override { return true; }
    void set_focus(bool focused) override { focused_ = focused; }
    bool is_focused() const override { return focused_; }
    AccessibilityDescription accessibility() const override;
    bool wants_pointer_capture() const override { return dragging_bar_; }
    bool layout_needs_measure() const override { return is_layout_dirty(); }

    // The scroll bar's thumb, when the content is taller than the viewport.
    std::optional<Rect> thumb_rect() const;

private:
    friend Parent<Scrollable>;
    std::span<BoxedWidget> held() { return child_list::one(child_); }
    std::span<const BoxedWidget> held() const { return child_list::one(child_); }

    BoxedWidget child_;
    bool focused_ = false;
    double offset_ = 0.0;
    double content_height_ = 0.0;
    bool dragging_bar_ = false;
    double drag_anchor_ = 0.0;
};

}  // namespace vask_ui::widget::scrollable
