/*
 * Connects a toggle group to a generated select action, so that a chosen segment is both published
 * to a local cell and queued as an invocation. bind_segment_select_action builds the action,
 * exports it in a resource made for the control key, looks it up there again by name, and installs
 * the resulting binding, the resource and the change callback on the group. The key ties these
 * together: it is the group's id, the end of the resource id and the "control" value in the
 * encoded payload.
 */
#include "vask_ui/widget/segment_binding.hpp"

#include "vask_ui/widget/invariant.hpp"

namespace vask_ui::widget {

namespace actions = vask_actions;
using actions::resource::ActionSpec;

// The name "index" is also the member that segment_payload writes and the argument that
// encode_segment_select reads, so all three have to change together.
actions::params::ParamSpec segment_index_param() {
    return actions::params::ParamSpec{actions::params::ParamText::fixed("index"),
                                      actions::params::ParamText::fixed("Zero-based segment index"),
                                      actions::params::ValueType::Integer,
                                      {},
                                      std::nullopt,
                                      false,
                                      true};
}

// Serves as the binding's mapper: ToggleGroup::select calls it with the chosen index, and index 2
// becomes {"index":2}.
nlohmann::json segment_payload(std::uint64_t index) { return nlohmann::json{{"index", index}}; }

actions::action::EncodedAction encode_segment_select(std::string_view control_key,
                                                     const actions::params::ActionArgs& args) {
    // The ordered object keeps insertion order, so key "view" with index 2 is written as
    // {"control":"view","index":2}.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["control"] = std::string(control_key);
    // A select without a readable index picks the first segment; a negative index stays negative
    // and the control refuses it, as it refuses any index past its segments.
    object["index"] = args.integer("index").value_or(0);
    actions::action::EncodedAction encoded;
    encoded.type_id = std::string(kSelectActionId);
    encoded.payload.reserve(128);
    // The dump throws when a string is not valid UTF-8, which a control key could bring about.
    // That ends the program instead of sending a broken payload.
    try {
        const std::string text = object.dump();
        encoded.payload.assign(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        stop_program("generated segmented action payload is serializable",
                     actions::debug_string(actions::PayloadError{
                         actions::payload_error::Encode{actions::JsonError{error.id, error.what()}}}));
    }
    return encoded;
}

// Encodes the selection first, then hands it with the expected operation id to
// enforce_operation_type, whose result becomes the encoder's result.
actions::action::EncodedAction check_operation_type(std::string_view control_key, std::string_view operation_type,
                                                    const actions::params::ActionArgs& args) {
    return actions::resource::enforce_operation_type(encode_segment_select(control_key, args), operation_type);
}

ActionSpec derive_select_input(SelectActionParts parts, std::string control_key) {
    actions::resource::SharedEncoder encoder;
    if (parts.action_id) {
        // The lambda takes copies of the key and the action id: the shared encoder can run long
        // after this call, and the id is still needed for spec.operation_type below.
        encoder = std::make_shared<const actions::resource::Encoder>(
            [key = control_key, operation = *parts.action_id](const actions::params::ActionArgs& args) {
                return check_operation_type(key, operation, args);
            });
    } else {
        encoder = std::make_shared<const actions::resource::Encoder>(
            [key = control_key](const actions::params::ActionArgs& args) { return encode_segment_select(key, args); });
    }
    ActionSpec spec;
    // Has to run before the parameters and the encoder are moved into the spec further down; moved
    // any earlier, they would be empty here.
    spec.input = actions::resource::derive_input(parts.params, encoder, std::move(parts.description));
    spec.name = std::move(parts.name);
    spec.title = std::move(parts.title);
    spec.destructive = parts.destructive;
    spec.execution_kind = parts.kind;
    spec.operation_type = std::move(parts.action_id);
    spec.settings = actions::resource::SettingsBlock::for_kind(parts.kind);
    spec.params = std::move(parts.params);
    spec.encode = std::move(encoder);
    return spec;
}

ActionSpec build_select_action(std::string_view name, std::string_view title, std::string_view description,
                               actions::resource::ExecutionKind kind, std::optional<std::string_view> action_id,
                               std::vector<actions::params::ParamSpec> params, std::string control_key) {
    // The views are copied into owned strings because the spec and its encoder can outlive the
    // caller's text. The fixed false marks a select as not destructive.
    SelectActionParts parts{std::string(name), std::string(title), std::string(description), false, kind,
                            action_id ? std::optional<std::string>(std::string(*action_id)) : std::nullopt,
                            std::move(params)};
    return derive_select_input(std::move(parts), std::move(control_key));
}

// The lookup goes by name alone, and the binding is filled from the action found in the resource,
// not from the one passed in. A name the resource does not export comes back as an error.
std::expected<actions::resource::ActionBinding, actions::BindingError> find_action_binding(
    const actions::resource::Resource& resource, const ActionSpec& action) {
    const ActionSpec* found = resource.find_action(action.name);
    if (found == nullptr) return std::unexpected(actions::binding_error::ActionNotExported{resource.id, action.name});
    auto mapper = std::make_shared<const std::function<nlohmann::json(std::uint64_t)>>(segment_payload);
    return actions::resource::ActionBinding{resource.id, found->name, *found, std::move(mapper), true};
}

toggle_group::ToggleGroup bind_segment_select_action(toggle_group::ToggleGroup group, std::string_view key,
                                                     LocalState<std::uint64_t> cell) {
    // The id must equal the key given to the encoder below:
    // ToggleGroup::invoke_resource_operation_v2 declines a payload whose "control" differs from
    // the group's id.
    group.set_id(std::string(key));
    std::vector<actions::params::ParamSpec> params{segment_index_param()};
    ActionSpec action = build_select_action("select", "Select", "Choose a segment", actions::resource::ExecutionKind::View,
                                            kSelectActionId, std::move(params), std::string(key));
    actions::resource::Resource resource =
        actions::resource::Resource("vask.control:" + std::string(key), kSegmentedKind, std::string(key))
            .with_action(action);
    auto binding = find_action_binding(resource, action);
    // The action was put into this same resource just above, so a failed lookup is a programming
    // mistake, not a condition to recover from.
    if (!binding) stop_program("segment index matches the generated integer parameter", actions::debug_string(binding.error()));
    // The binding starts with an empty invocation queue and counts as available until
    // refresh_control_action_availability reports otherwise.
    group.set_binding(toggle_group::BindingState{std::move(*binding), {}, true});
    group.set_bound_resource(std::move(resource));
    // ToggleGroup::select runs this callback before it queues the invocation, so the cell is
    // offered the new index first.
    group.set_on_change(PublishSegmentIndex{std::move(cell)});
    return group;
}

}  // namespace vask_ui::widget
