#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vask_actions/resource.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::dropdown {

struct DropdownOption {
    std::string label;
    std::string value;
};

// A closed field showing the chosen option; pressed, it opens a list of the options below it.
class Dropdown final : public Widget {
public:
    static constexpr double kHeight = 40.0;

    explicit Dropdown(std::vector<DropdownOption> options = {});

    Dropdown with_id(std::string id) &&;
    Dropdown with_placeholder(std::string placeholder) &&;
    Dropdown with_label(std::string_view label) &&;
    void set_value_options(std::vector<DropdownOption> options) { options_ = std::move(options); }
    // The value is published to the cell only while no action binding drives the drop-down.
    void set_value(std::string_view value);
    // Refused (dropped) while an action binding is attached; an earlier callback stays.
    Dropdown on_change(std::function<void(const std::string&)> callback) &&;
    void set_state(LocalState<std::string> state) { state_ = std::move(state); }
    void set_binding(vask_actions::resource::ActionBinding binding) { binding_ = std::move(binding); }
    void publish_local_state();

    const std::string& value() const { return value_; }
    const std::optional<std::string>& label() const { return label_; }
    bool has_on_change() const { return static_cast<bool>(on_change_); }
    bool open() const { return open_; }
    Rect option_rect(std::size_t index) const;
    bool choose(std::size_t index);

    std::string type_name() const override { return "vask_ui::widget::dropdown::Dropdown"; }
    std::string_view short_type_name() const override { return "Dropdown"; }
    void sync() override;
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext&) override { rect_ = rect; }
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    std::optional<std::string> widget_id() const override { return id_.empty() ? "dropdown" : id_; }
    Rect get_rect() const override { return rect_; }
    bool is_focusable() const override { return true; }
    void set_focus(bool focused) override;
    bool is_focused() const override { return focused_; }
    std::optional<Rect> ime_cursor_rect() const override { return open_ ? cursor_rect_ : std::nullopt; }
    AccessibilityDescription accessibility() const override;
    bool perform_action(const SemanticAction& action, ActionContext& context) override;
    bool forward_to_perform_action_77(const SemanticAction& action, const Record&, ActionContext& context) override {
        return perform_action(action, context);
    }
    bool is_enabled() const override { return enabled_ && (!binding_ || binding_->available); }
    std::uint8_t query_none_80() const override { return 0; }
    std::optional<ControlInvocation> take_control_invocation() override { return std::nullopt; }
    std::vector<ControlActionBinding> control_action_bindings() const override;
    void refresh_control_action_availability(const Record& availability) override;
    bool wants_pointer_capture() const override { return open_; }
    void draw_overlay(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                      const DrawContext& context) const override;

private:
    std::string id_;
    std::vector<DropdownOption> options_;
    std::string value_;
    std::string placeholder_;
    std::optional<std::string> label_;
    std::function<void(const std::string&)> on_change_;
    std::optional<LocalState<std::string>> state_;
    Rect rect_{};
    std::optional<Rect> cursor_rect_;
    std::size_t highlighted_ = 0;
    bool open_ = false;
    bool focused_ = false;
    bool enabled_ = true;
    std::optional<vask_actions::resource::ActionBinding> binding_;
};

}  // namespace vask_ui::widget::dropdown
