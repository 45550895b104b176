#pragma once

#include <concepts>
#include <optional>
#include <utility>

#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::scrollable {

struct Axis {
    double line_step = 24.0;    // pixels per wheel notch or arrow key
    double page_factor = 0.9;   // share of the viewport that a page key moves
    bool enabled = false;
    bool always_show_bar = false;
};

// One child in a viewport that scrolls vertically (the child is as tall as it wants to be).
class Scrollable final : public Widget {
public:
    Scrollable();

    Scrollable with_child(BoxedWidget child) &&;
    template <std::derived_from<Widget> W>
    Scrollable with_child(W child) && { return std::move(*this).with_child(BoxedWidget(std::make_unique<W>(std::move(child)))); }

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
    // Takes over the offset of the view that this one replaces; the next layout keeps it within
    // this view's content.
    void restore_offset(double offset);

    std::string type_name() const override;
    std::string_view short_type_name() const override { return "Scrollable"; }
    void sync() override;
    bool update() override;
    LayoutRecord build_layout() const override;
    bool adjust_layout_style() const override { return false; }
    bool adjust_layout_with_measure() const override { return adjust_layout_style(); }
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    std::vector<const Widget*> children() const override;
    void for_each_child(const std::function<void(const Widget&)>& step) const override;
    std::vector<Widget*> children_mut() override;
    const void* as_any() const override { return this; }
    bool reveal_descendant(const Widget* target) override;
    Rect get_rect() const override { return rect_; }
    std::optional<Rect> child_clip_rect() const override { return rect_; }
    bool is_focusable() const override { return true; }
    void set_focus(bool focused) override { focused_ = focused; }
    bool is_focused() const override { return focused_; }
    AccessibilityDescription accessibility() const override;
    bool has_action_control_bindings() const override;
    bool wants_pointer_capture() const override { return dragging_bar_; }
    bool needs_animation_frame() const override;
    std::optional<Deadline> next_wake_deadline() const override;
    bool take_structure_dirty() override;
    bool needs_redraw() const override;
    void collect_damage(std::vector<Rect>& damage) const override;
    void mark_drawn() override;
    bool is_layout_dirty() const override;
    bool layout_needs_measure() const override { return is_layout_dirty(); }
    void draw_with_presence(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                            const DrawContext& context) const override;

    // The scroll bar's thumb, when the content is taller than the viewport.
    std::optional<Rect> thumb_rect() const;

private:
    BoxedWidget child_;
    Rect rect_{};
    bool focused_ = false;
    double offset_ = 0.0;
    double content_height_ = 0.0;
    bool dragging_bar_ = false;
    double drag_anchor_ = 0.0;
    bool redraw_ = true;
    bool layout_dirty_ = true;
    bool structure_dirty_ = false;
};

}  // namespace vask_ui::widget::scrollable
