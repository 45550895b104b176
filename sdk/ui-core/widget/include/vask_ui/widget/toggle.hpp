#pragma once

#include <optional>
#include <string>

#include "vask_actions/resource.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::toggle {

// An on/off switch whose value lives in a shared cell.
class Toggle final : public Widget {
public:
    static constexpr double kWidth = 44.0;
    static constexpr double kHeight = 24.0;

    static Toggle from_state(LocalState<bool> state) { return Toggle(std::move(state)); }

    std::optional<std::string> id;
    bool on() const { return value_; }
    bool pressed() const { return pressed_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    void set_binding(vask_actions::resource::ActionBinding binding) { binding_ = std::move(binding); }
    bool flip();

    std::string type_name() const override { return "vask_ui::widget::toggle::Toggle"; }
    std::string_view short_type_name() const override { return "Toggle"; }
    void set_interaction_environment(const InteractionEnvironment& environment) override;
    void sync() override { value_ = state_.get(); }
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext&) override { rect_ = rect; }
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    std::optional<std::string> widget_id() const override { return id.value_or("toggle"); }
    Rect get_rect() const override { return rect_; }
    bool is_focusable() const override { return true; }
    void set_focus(bool focused) override { focused_ = focused; }
    bool is_focused() const override { return focused_; }
    AccessibilityDescription accessibility() const override;
    bool perform_action(const SemanticAction& action, ActionContext& context) override;
    bool forward_to_perform_action_77(const SemanticAction& action, const Record&, ActionContext& context) override {
        return perform_action(action, context);
    }
    bool is_enabled() const override { return enabled_ && (!binding_ || binding_->available); }
    std::optional<ControlInvocation> take_control_invocation() override { return std::nullopt; }
    std::vector<ControlActionBinding> control_action_bindings() const override;
    void refresh_control_action_availability(const Record& availability) override;
    std::optional<Record> presence_key() const override { return std::nullopt; }
    std::optional<Record> permission_scope() const override { return std::nullopt; }
    void draw_with_presence(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                            const DrawContext& context) const override {
        if (!is_clipped_out(context, rect_)) draw(painter, theme, scale, opacity, context);
    }
    const InteractionEnvironment& environment() const { return environment_; }

private:
    explicit Toggle(LocalState<bool> state) : state_(std::move(state)), value_(state_.get()) {}

    LocalState<bool> state_;
    bool value_ = false;
    Rect rect_{};
    bool enabled_ = true;
    bool focused_ = false;
    bool pressed_ = false;
    InteractionEnvironment environment_{};
    std::optional<vask_actions::resource::ActionBinding> binding_;
};

}  // namespace vask_ui::widget::toggle
