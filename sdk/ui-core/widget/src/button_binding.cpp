#include "vask_ui/widget/button_binding.hpp"

#include <nlohmann/json.hpp>

#include "vask_ui/widget/invariant.hpp"

namespace vask_ui::widget {

namespace actions = vask_actions;
using actions::resource::ActionSpec;
using actions::resource::ExecutionKind;

namespace {

std::expected<ActionSpec, actions::PayloadError> build_spec(std::string_view name, std::string title, ExecutionKind kind,
                                                            std::string_view action_id, std::string_view payload) {
    std::string operation(action_id);
    actions::action::EncodedAction encoded;
    encoded.payload.reserve(128);  // room for a typical payload; it grows for longer ones
    try {
        const std::string text = nlohmann::json(std::string(payload)).dump();
        encoded.payload.assign(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(actions::payload_error::Encode{actions::JsonError{error.id, error.what()}});
    }
    encoded.type_id = operation;

    ActionSpec spec;
    spec.name = std::string(name);
    spec.title = std::move(title);
    spec.execution_kind = kind;
    spec.operation_type = operation;
    spec.settings = actions::resource::SettingsBlock::for_kind(kind);
    spec.input = encoded;
    spec.encode = std::make_shared<const actions::resource::Encoder>(
        [encoded](const actions::params::ActionArgs&) { return encoded; });
    return spec;
}

}  // namespace

std::expected<ActionSpec, actions::PayloadError> build_action_spec(std::string_view name, std::string title,
                                                                   ExecutionKind kind, std::string_view action_id,
                                                                   const std::string& payload) {
    return build_spec(name, std::move(title), kind, action_id, payload);
}

std::expected<ActionSpec, actions::PayloadError> build_action_spec(std::string_view name, std::string_view title,
                                                                   ExecutionKind kind, std::string_view action_id,
                                                                   std::string_view payload) {
    return build_spec(name, std::string(title), kind, action_id, payload);
}

button::Button bind_invoke_action(button::Button button, ExecutionKind kind, std::function<void()> callback) {
    std::string resource_id = "vask.control:" + button.id();
    auto action = build_action_spec("invoke", std::string(button.label()), kind, kInvokeActionId, button.id());
    if (!action) {
        // A key made from a name from outside need not be UTF-8, and then no caller could name
        // the control's action: a person can still press it, but it offers no action.
        button.set_on_press(std::move(callback));
        return button;
    }
    actions::resource::Resource resource =
        actions::resource::Resource(std::move(resource_id), kControlKind, std::string(button.label()))
            .with_action(std::move(*action));
    auto binding = actions::resource::ActionBinding::unit_for(resource, "invoke");
    if (!binding) stop_program("the synthesized invoke action is nullary", actions::debug_string(binding.error()));
    button = std::move(button).on_action(std::move(*binding));
    button.set_bound_resource(std::move(resource));
    button.set_on_press(std::move(callback));
    return button;
}

button::Button bind_button_action(button::Button button) {
    return bind_invoke_action(std::move(button), ExecutionKind::View, IgnorePress{});
}

}  // namespace vask_ui::widget
