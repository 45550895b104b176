/*
 * Builds resources up, finds their actions by name, binds them and encodes their arguments.
 * unit_for goes through find_action and reports an unknown name, or a parameter it cannot fill, as
 * an error value. derive_input turns a parameter list into a JSON schema plus a decoder for text
 * arguments, which hands the parsed result to the shared encoder.
 */
#include "vask_actions/resource.hpp"

namespace vask_actions::resource {

SettingsBlock SettingsBlock::for_kind(ExecutionKind kind) {
    SettingsBlock settings;
    // View gives fourth 0 and second 0, so the codes are 0, 0, 0, 0, 1; other kinds give 1 and 2,
    // so 0, 2, 0, 1, 3.
    const std::uint8_t fourth = kind == ExecutionKind::View ? 0 : 1;
    const std::uint8_t second = static_cast<std::uint8_t>(2 * fourth);
    settings.codes = {0, second, 0, fourth, static_cast<std::uint8_t>(second + 1)};
    return settings;
}

action::EncodedAction ActionSpec::encode_args(const params::ActionArgs& args) const {
    // Both the pointer and the function in it may be empty, and calling an empty std::function
    // throws. Without an encoder args are ignored and the payload stays empty.
    if (encode && *encode) return (*encode)(args);
    return action::EncodedAction{operation_type.value_or(std::string{}), {}};
}

// Chained calls on a temporary move the action list along instead of copying it at each step.
Resource Resource::with_action(ActionSpec action) && {
    actions.push_back(std::move(action));
    return std::move(*this);
}

Resource Resource::with_action(ActionSpec action) const& {
    Resource copy = *this;
    copy.actions.push_back(std::move(action));
    return copy;
}

const ActionSpec* Resource::find_action(std::string_view name) const {
    // The first match wins. The pointer leads into actions, so adding an action may leave it
    // dangling.
    for (const ActionSpec& action : actions) {
        if (action.name == name) return &action;
    }
    return nullptr;
}

std::expected<ActionBinding, BindingError> ActionBinding::unit_for(const Resource& resource,
                                                                   std::string_view action_name) {
    const ActionSpec* action = resource.find_action(action_name);
    if (action == nullptr) {
        return std::unexpected(binding_error::ActionNotExported{resource.id, std::string(action_name)});
    }
    // A nullary binding supplies no arguments, so the first parameter would go missing.
    if (!action->params.empty()) {
        return std::unexpected(binding_error::InvalidArguments{
            argument_error::Missing{std::string(action->params.front().name.view())}});
    }
    return ActionBinding{resource.id, std::string(action_name), *action, nullptr, true};
}

namespace {

std::string_view schema_type(params::ValueType type) {
    switch (type) {
        case params::ValueType::Integer: return "integer";
        case params::ValueType::Number: return "number";
        case params::ValueType::Boolean: return "boolean";
        case params::ValueType::Object: return "object";
        case params::ValueType::Array: return "array";
        default: return "string";
    }
}

}  // namespace

DerivedInput derive_input(const std::vector<params::ParamSpec>& params, const SharedEncoder& encoder,
                          std::string description) {
    // ordered_json keeps the parameters in their declared order in the dumped schema.
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    nlohmann::ordered_json required = nlohmann::ordered_json::array();
    for (const params::ParamSpec& param : params) {
        const std::string name(param.name.view());
        properties[name] = {{"type", schema_type(param.value_type)},
                            {"description", std::string(param.description.view())}};
        if (param.required) required.push_back(name);
    }
    nlohmann::ordered_json schema = {{"type", "object"}, {"properties", properties}, {"required", required}};

    DerivedInput input;
    input.description = std::move(description);
    input.schema = schema.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Arguments arriving as text: anything that is not a JSON object counts as no arguments.
    input.from_text = std::make_shared<const std::function<action::EncodedAction(std::string_view)>>(
        [encoder](std::string_view text) {
            // With exceptions off, text that does not parse gives a discarded value instead of
            // throwing.
            params::ActionArgs args(nlohmann::json::parse(text, nullptr, false));
            if (encoder && *encoder) return (*encoder)(args);
            return action::EncodedAction{};
        });
    // Clamped before narrowing: 300 parameters give 255, where a bare cast would give 44.
    input.parameter_count = static_cast<std::uint8_t>(params.size() > 255 ? 255 : params.size());
    return input;
}

action::EncodedAction enforce_operation_type(action::EncodedAction encoded, std::string_view operation_type) {
    // Replaces whatever type the encoder wrote; the payload is kept.
    encoded.type_id = std::string(operation_type);
    return encoded;
}

}  // namespace vask_actions::resource
