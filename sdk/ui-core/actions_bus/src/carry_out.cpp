/*
 * Turns one request into a reply by running it against the live widget tree. A listing serializes
 * a freshly built resource tree, while a named action is looked up in such a tree, encoded with
 * its arguments and passed on as an operation. Raw operations skip the lookup and go straight to
 * that same routing step. A reply is marked as changed only when the tree handled the operation or
 * left it pending.
 */
#include "vask_ui/actions_bus/carry_out.hpp"

#include <nlohmann/json.hpp>

#include "vask_ui/actions_bus/resource_tree.hpp"
#include "vask_ui/actions_bus/tree_json.hpp"

namespace vask_ui::actions_bus {
namespace {

Reply route(widget::Widget& root, std::uint8_t kind, std::string_view operation, std::string_view payload) {
    const widget::Outcome answer = root.route_resource_operation(widget::DocumentContext{}, kind, operation, payload,
                                                                 widget::Record{});
    switch (answer.kind) {
        // Pending counts as a change just like Handled, so both answers are treated as having
        // touched the window.
        case widget::Outcome::Kind::Handled:
        case widget::Outcome::Kind::Pending: {
            Reply reply = outcome(kHandled, answer.message);
            reply.changed = true;
            return reply;
        }
        case widget::Outcome::Kind::Failed: return failure(answer.message);
        case widget::Outcome::Kind::NotHandled: break;
    }
    return outcome(kNotHandled);
}

Reply invoke(const Invoke& call, widget::Widget& root) {
    nlohmann::json arguments = nlohmann::json::object();
    if (!call.arguments.empty()) {
        // The false argument turns parse exceptions off: bad text gives a discarded value, which
        // has to be ruled out before the object test. Empty text skips this and means no
        // arguments.
        arguments = nlohmann::json::parse(call.arguments, nullptr, false);
        if (arguments.is_discarded()) return failure("the arguments text is not JSON");
        if (!arguments.is_object()) return failure("the arguments text must be a JSON object");
    }
    // The resource and action pointers below point into this vector, so it must stay alive and
    // unmodified until routing is done.
    const std::vector<Resource> tree = resource_tree(root);
    const Resource* resource = find_resource(tree, call.resource_id);
    if (resource == nullptr) return failure("no such resource");
    const ActionSpec* action = resource->find_action(call.action_name);
    if (action == nullptr) return failure("no such action");
    const vask_actions::action::EncodedAction encoded =
        action->encode_args(vask_actions::params::ActionArgs(std::move(arguments)));
    // An operation type set on the action wins; otherwise the type id that came with the encoded
    // arguments names the operation.
    const std::string operation = action->operation_type.value_or(encoded.type_id);
    return route(root, static_cast<std::uint8_t>(action->execution_kind), operation, encoded.payload_text());
}

}  // namespace

Reply carry_out(const Request& request, widget::Widget& root) {
    if (std::holds_alternative<ListResources>(request)) {
        return Reply{{tree_json(resource_tree(root))}, false, std::nullopt};
    }
    if (const auto* call = std::get_if<Invoke>(&request)) return invoke(*call, root);
    const auto& call = std::get<InvokeOperation>(request);
    return route(root, call.kind, call.operation_id, call.payload);
}

}  // namespace vask_ui::actions_bus
