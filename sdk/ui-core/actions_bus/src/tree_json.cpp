/*
 * Writes resources, their actions and the parameters of those actions as one compact JSON array.
 * Each level builds its own object and nests the results of the level below, with child resources
 * handled by recursion. The ordered JSON type keeps keys in the order they are set.
 */
#include "vask_ui/actions_bus/tree_json.hpp"

#include <nlohmann/json.hpp>

namespace vask_ui::actions_bus {
namespace {

using Json = nlohmann::ordered_json;
using vask_actions::resource::ActionSpec;
using vask_actions::resource::Resource;

Json param_json(const vask_actions::params::ParamSpec& param) {
    Json out = Json::object();
    out["name"] = std::string(param.name.view());
    out["type"] = std::string(vask_actions::params::value_type_name(param.value_type));
    out["required"] = param.required;
    return out;
}

Json action_json(const ActionSpec& action) {
    Json out = Json::object();
    out["name"] = action.name;
    out["title"] = action.title;
    out["kind"] = static_cast<unsigned>(action.execution_kind);
    // Both branches are wrapped in Json to give the conditional one type; a missing operation type
    // is written as null, so the key is present either way.
    out["operation"] = action.operation_type ? Json(*action.operation_type) : Json(nullptr);
    // Only an input that is already encoded has a payload to show. Otherwise it is null, which
    // differs from an empty payload text.
    if (const auto* fixed = std::get_if<vask_actions::action::EncodedAction>(&action.input)) {
        out["payload"] = fixed->payload_text();
    } else {
        out["payload"] = nullptr;
    }
    Json params = Json::array();
    for (const auto& param : action.params) params.push_back(param_json(param));
    out["params"] = std::move(params);
    return out;
}

Json resource_json(const Resource& resource) {
    Json out = Json::object();
    out["id"] = resource.id;
    out["kind"] = resource.kind;
    out["title"] = resource.title;
    Json actions = Json::array();
    for (const ActionSpec& action : resource.actions) actions.push_back(action_json(action));
    out["actions"] = std::move(actions);
    Json children = Json::array();
    for (const Resource& child : resource.children) children.push_back(resource_json(child));
    out["children"] = std::move(children);
    return out;
}

}  // namespace

std::string tree_json(const std::vector<Resource>& tree) {
    Json out = Json::array();
    for (const Resource& resource : tree) out.push_back(resource_json(resource));
    // An indent of -1 gives a single line. The replace handler puts U+FFFD in place of invalid
    // UTF-8, where the default handler would throw because of one bad title.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vask_ui::actions_bus
