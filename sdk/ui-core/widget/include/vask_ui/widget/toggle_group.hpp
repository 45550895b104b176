#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vask_actions/resource.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::toggle_group {

// What a group bound to the platform's "select" action keeps of its binding.
struct BindingState {
    vask_actions::resource::ActionBinding binding;
    std::deque<ControlInvocation> queue;
    bool available = true;
};

// A segmented control: one of several labelled segments is selected. An index that names no
// segment shows none selected; nothing ever reads past the labels.
class ToggleGroup final : public Widget {
public:
    static constexpr double kHeight = 36.0;
    static constexpr double kSegmentPadding = 14.0;

    ToggleGroup(std::vector<std::string> labels, std::uint64_t selected);

    ToggleGroup with_id(std::string_view id) &&;
    void set_id(std::string id) { id_ = std::move(id); }
    void set_binding(BindingState state) { binding_ = std::move(state); }
    void set_bound_resource(vask_actions::resource::Resource resource) { bound_resource_ = std::move(resource); }
    void set_on_change(std::function<void(std::uint64_t)> callback) { on_change_ = std::move(callback); }

    bool equal_segments = false;  // every segment as wide as the widest

    const std::vector<std::string>& labels() const { return labels_; }
    std::uint64_t selected() const { return selected_; }
    // The selected segment's label; absent when the index names no segment.
    std::optional<std::string_view> selected_label() const;
    const std::optional<BindingState>& binding_state() const { return binding_; }
    const std::optional<vask_actions::resource::Resource>& bound_resource() const { return bound_resource_; }
    const std::function<void(std::uint64_t)>& on_change() const { return on_change_; }
    Rect segment_rect(std::size_t index) const;
    Rect track_rect() const { return track_; }

    // Selects the segment and reports it through the change callback; an index past the last
    // segment changes nothing.
    bool select(std::uint64_t index);

    std::string type_name() const override { return "vask_ui::widget::toggle_group::ToggleGroup"; }
    std::string_view short_type_name() const override { return "ToggleGroup"; }
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    std::unordered_set<std::string> resource_operation_handlers() const override;
    std::optional<std::string> widget_id() const override { return id_; }
    Rect get_rect() const override { return rect_; }
    bool is_focusable() const override { return true; }
    void set_focus(bool focused) override { focused_ = focused; }
    bool is_focused() const override { return focused_; }
    AccessibilityDescription accessibility() const override;
    bool perform_semantic_action(std::string_view action_id, const SemanticAction& action,
                                 ActionContext& context) override;
    bool is_enabled() const override { return !binding_ || binding_->available; }
    std::optional<ControlInvocation> take_control_invocation() override;
    std::vector<ControlActionBinding> control_action_bindings() const override;
    void refresh_control_action_availability(const Record& availability) override;
    std::vector<vask_actions::resource::Resource> resources() const override;
    Outcome invoke_resource_operation_v2(std::uint8_t kind, std::string_view operation, std::string_view payload,
                                         const Record& further) override;
    bool needs_redraw() const override;
    void mark_drawn() override { redraw_ = false; }
    bool is_layout_dirty() const override;

private:
    std::optional<std::string> id_;
    std::vector<std::string> labels_;
    Rect rect_{};
    Rect track_{};
    std::vector<double> widths_;  // each segment's share of the track
    std::uint64_t selected_ = 0;
    mutable std::uint64_t last_drawn_index_ = 0;
    bool redraw_ = true;
    bool focused_ = false;
    mutable bool last_drawn_focus_ = false;
    std::optional<BindingState> binding_;
    std::optional<vask_actions::resource::Resource> bound_resource_;
    std::function<void(std::uint64_t)> on_change_;
};

}  // namespace vask_ui::widget::toggle_group
