/*
 * A push button that joins a label, a press callback and a queue of invocations. Binding supplies
 * the control resource and the callback, which the button stores separately. A press runs the
 * callback at once and leaves an invocation behind, which the toolkit collects later through
 * take_control_invocation. Two flags tell the toolkit whether to lay out or draw the button again,
 * and mark_drawn clears both.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "vask_actions/resource.hpp"
#include "vask_ui/widget/control.hpp"

namespace vask_ui::widget::button {

// A push button. Once bound to its control resource it is also pressed through the platform's
// "invoke" action, and each press is queued for the toolkit to report.
class Button final : public Control {
public:
    static constexpr double kPaddingX = 16.0;
    static constexpr double kIconSize = 18.0;

    Button(std::string id, std::string label, std::uint8_t icon);

    // Consumes the button and returns it by value, so a named button must be moved in and the
    // result kept.
    Button on_action(vask_actions::resource::ActionBinding binding) &&;
    // The binding's other half, kept by the button: its control resource and its press callback.
    void set_bound_resource(vask_actions::resource::Resource resource) { bound_resource_ = std::move(resource); }
    // Replaces any earlier callback. The button keeps it, so whatever it captures by reference
    // must outlive the button.
    void set_on_press(std::function<void()> callback) { on_press_ = std::move(callback); }

    // Presentation settings.
    double min_height = 0.0;
    // Plain fields: writing one raises neither the redraw nor the layout flag.
    double min_width = 0.0;
    bool primary = false;
    std::uint8_t icon = 0;  // 0: none

    // Kept apart from label_ and reported by optional_text_63; nullopt clears it. Neither flag is
    // raised here.
    void set_text(std::optional<std::string> text) { text_ = std::move(text); }
    const std::string& id() const { return id_; }
    const std::string& label() const { return label_; }
    const std::optional<vask_actions::resource::Resource>& bound_resource() const { return bound_resource_; }
    // Empty while no callback is set; calling an empty std::function throws
    // std::bad_function_call, so test it first.
    const std::function<void()>& on_press() const { return on_press_; }
    // Runs the press callback and queues the invocation; nothing while disabled.
    bool press();

    std::string type_name() const override { return "vask_ui::widget::button::Button"; }
    std::string_view short_type_name() const override { return "Button"; }
    void set_interaction_environment(const InteractionEnvironment& environment) override;
    LayoutRecord build_layout() const override;
    Size measure(const LayoutContext& context) const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    std::unordered_set<std::string> resource_operation_handlers() const override;
    std::optional<std::string> widget_id() const override { return id_; }
    Rect get_rect() const override { return rect_; }
    std::uint8_t cursor_icon_at(double x, double y) const override { return rect_.contains(x, y) ? 3 : kAbsentByte; }
    std::optional<std::string> optional_text_63() const override { return text_; }
    // Does not look at the enabled state; it is press that refuses while disabled.
    bool is_focusable() const override { return true; }
    void set_focus(bool focused) override;
    bool is_focused() const override { return focused_; }
    AccessibilityDescription accessibility() const override;
    bool perform_action(const SemanticAction& action, ActionContext& context) override;
    std::optional<ControlInvocation> take_control_invocation() override;
    // Reads the binding inherited from Control, so a resource stored through set_bound_resource
    // alone does not make this true.
    bool has_action_control_bindings() const override { return binding_.has_value(); }
    void refresh_control_action_availability(const Record& availability) override;
    std::vector<vask_actions::resource::Resource> resources() const override;
    Outcome invoke_resource_operation_v2(std::uint8_t kind, std::string_view operation, std::string_view payload,
                                         const Record& further) override;
    bool needs_redraw() const override { return redraw_changed_; }
    bool is_layout_dirty() const override { return layout_changed_; }
    // Clears both flags together, so is_layout_dirty has to be read before this call.
    void mark_drawn() override { redraw_changed_ = layout_changed_ = false; }

private:
    std::string id_;
    std::string label_;
    std::optional<std::string> text_;
    Rect rect_{};
    bool focused_ = false;
    // Both flags start true so that a new button is laid out and drawn without any change having
    // been made to it.
    bool redraw_changed_ = true;
    bool layout_changed_ = true;
    bool pressed_ = false;
    bool hovered_ = false;
    InteractionEnvironment environment_{};
    // Absent until bound; set_bound_resource can replace it but not empty it again.
    std::optional<vask_actions::resource::Resource> bound_resource_;
    std::function<void()> on_press_;
    // A queue rather than one slot, so several presses between two collections stay separate
    // invocations.
    std::deque<ControlInvocation> invocations_;
};

}  // namespace vask_ui::widget::button
