#pragma once

// Makes a segmented control addressable by the platform's action system: the resource
// "vask.control:<key>" of kind "vask.control.segmented" with the action "select", which takes
// the integer "index". Choosing a segment publishes its index into the control's cell.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vask_actions/resource.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/toggle_group.hpp"

namespace vask_ui::widget {

inline constexpr std::string_view kSelectActionId = "vask.ui.segmented.select";
inline constexpr std::string_view kSegmentedKind = "vask.control.segmented";

// The "index" parameter: an integer, required.
vask_actions::params::ParamSpec segment_index_param();

// The parts of a select action before its input is derived.
struct SelectActionParts {
    std::string name;
    std::string title;
    std::string description;
    bool destructive = false;
    vask_actions::resource::ExecutionKind kind = vask_actions::resource::ExecutionKind::View;
    std::optional<std::string> action_id;
    std::vector<vask_actions::params::ParamSpec> params;
};

vask_actions::resource::ActionSpec build_select_action(std::string_view name, std::string_view title,
                                                       std::string_view description,
                                                       vask_actions::resource::ExecutionKind kind,
                                                       std::optional<std::string_view> action_id,
                                                       std::vector<vask_actions::params::ParamSpec> params,
                                                       std::string control_key);
vask_actions::resource::ActionSpec derive_select_input(SelectActionParts parts, std::string control_key);

std::expected<vask_actions::resource::ActionBinding, vask_actions::BindingError> find_action_binding(
    const vask_actions::resource::Resource& resource, const vask_actions::resource::ActionSpec& action);

// The binding's mapper: {"index": index}.
nlohmann::json segment_payload(std::uint64_t index);

// {"control": key, "index": n} with the keys in that order. An "index" that is missing or not
// a signed 64-bit integer is written as null, so that no segment is selected by it.
vask_actions::action::EncodedAction encode_segment_select(std::string_view control_key,
                                                          const vask_actions::params::ActionArgs& args);
vask_actions::action::EncodedAction check_operation_type(std::string_view control_key, std::string_view operation_type,
                                                         const vask_actions::params::ActionArgs& args);

// The change callback of a segmented control: publishes the chosen index into the cell.
struct PublishSegmentIndex {
    LocalState<std::uint64_t> cell;
    std::optional<std::uint64_t> operator()(std::uint64_t index) const { return cell.publish(index); }
};

toggle_group::ToggleGroup bind_segment_select_action(toggle_group::ToggleGroup group, std::string_view key,
                                                     LocalState<std::uint64_t> cell);

}  // namespace vask_ui::widget
