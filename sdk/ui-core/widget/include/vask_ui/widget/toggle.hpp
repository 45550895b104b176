/*
 * Shows a boolean that other code can share through a cell, while keeping a local copy to answer
 * from. The constructor and sync read the cell into that copy, and on reports the copy, so a
 * change made to the cell elsewhere is not visible here until sync runs. Creation goes through
 * from_state, because the constructor is private.
 */
#pragma once

#include <optional>
#include <string>

#include "vask_ui/widget/control.hpp"
#include "vask_ui/widget/local_state.hpp"

namespace vask_ui::widget::toggle {

// An on/off switch whose value lives in a shared cell.
class Toggle final : public Control {
public:
    static constexpr double kWidth = 44.0;
    static constexpr double kHeight = 24.0;

    static Toggle from_state(LocalState<bool> state) { return Toggle(std::move(state)); }

    std::optional<std::string> id;
    bool on() const { return value_; }
    bool pressed() const { return pressed_; }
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
    // Without an id the answer is "toggle", so it is never absent, but toggles left without one
    // all answer alike.
    std::optional<std::string> widget_id() const override { return id.value_or("toggle"); }
    Rect get_rect() const override { return rect_; }
    bool is_focusable() const override { return true; }
    void set_focus(bool focused) override { focused_ = focused; }
    bool is_focused() const override { return focused_; }
    AccessibilityDescription accessibility() const override;
    bool perform_action(const SemanticAction& action, ActionContext& context) override;
    const InteractionEnvironment& environment() const { return environment_; }

private:
    // Members are initialised in declaration order, so state_ must stay declared above value_: the
    // value is read from the member, as the parameter has already been moved from.
    explicit Toggle(LocalState<bool> state) : state_(std::move(state)), value_(state_.get()) {}

    LocalState<bool> state_;
    bool value_ = false;
    Rect rect_{};
    bool focused_ = false;
    bool pressed_ = false;
    InteractionEnvironment environment_{};
};

}  // namespace vask_ui::widget::toggle
