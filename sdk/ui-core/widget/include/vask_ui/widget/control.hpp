#pragma once

// The base of the controls that one action binding of the platform can drive: the button, the
// switch, the number field and the drop-down list. They answer alike whether they can be used,
// which binding they offer the platform, and what an availability update does to them.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vask_actions/resource.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget {

// The entry that a control bound under that identifier offers in its control action bindings.
ControlActionBinding bound_entry(std::string id, const vask_actions::resource::ActionBinding& binding);
// The availability that an update from the toolkit carries, when it carries one.
std::optional<bool> availability_in(const Record& update);

class Control : public Widget {
public:
    void set_enabled(bool enabled) { enabled_ = enabled; }
    void set_binding(vask_actions::resource::ActionBinding binding) { binding_ = std::move(binding); }
    const std::optional<vask_actions::resource::ActionBinding>& binding() const { return binding_; }

    // Enabled, and while bound, not withdrawn by the platform.
    bool is_enabled() const override;
    bool forward_to_perform_action_77(const SemanticAction& action, const Record& further,
                                      ActionContext& context) override;
    // Bound: the one binding, under the control's identifier; unbound: what its description offers.
    std::vector<ControlActionBinding> control_action_bindings() const override;
    void refresh_control_action_availability(const Record& availability) override;

protected:
    // Keeps the availability that the update carries; true when the control is bound and the
    // update carried one.
    bool take_availability(const Record& availability);

    bool enabled_ = true;
    std::optional<vask_actions::resource::ActionBinding> binding_;
};

}  // namespace vask_ui::widget
