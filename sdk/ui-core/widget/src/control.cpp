/*
 * Ties a control to an optional action binding. With a binding, the control is enabled when both
 * its own flag and the binding's availability say so, and update records can change the latter.
 * Without one, its actions come from the accessibility description and availability records are
 * ignored.
 */
#include "vask_ui/widget/control.hpp"

#include <any>

namespace vask_ui::widget {

ControlActionBinding bound_entry(std::string id, const vask_actions::resource::ActionBinding& binding) {
    return ControlActionBinding{std::move(id), ActionPart{binding.resource_id, binding.action_name,
                                                          static_cast<std::uint8_t>(binding.action.execution_kind)}};
}

std::optional<bool> availability_in(const Record& update) {
    // The pointer form of `any_cast` gives null instead of throwing when the record holds another
    // type; an `int` does not count as a `bool`.
    if (const bool* available = std::any_cast<bool>(&update.value)) return *available;
    return std::nullopt;
}

bool Control::is_enabled() const { return enabled_ && (!binding_ || binding_->available); }

bool Control::forward_to_perform_action_77(const SemanticAction& action, const Record&, ActionContext& context) {
    return perform_action(action, context);
}

std::vector<ControlActionBinding> Control::control_action_bindings() const {
    if (!binding_) return semantic_action_bindings(accessibility());
    return {bound_entry(widget_id().value_or(std::string{}), *binding_)};
}

void Control::refresh_control_action_availability(const Record& availability) { take_availability(availability); }

// The result says whether the record was accepted, not whether anything changed: a repeated value
// also returns true.
bool Control::take_availability(const Record& availability) {
    if (!binding_) return false;
    const std::optional<bool> available = availability_in(availability);
    if (!available) return false;
    binding_->available = *available;
    return true;
}

}  // namespace vask_ui::widget
