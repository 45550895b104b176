#pragma once

// What the action service offers of a window: the root widget's own resources, then the
// resource of every bound control on screen (a bound button or segmented control), each with
// the actions its binding built. Read afresh for every call, since screens are rebuilt whole.

#include <string_view>
#include <vector>

#include "vask_actions/resource.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::actions_bus {

using vask_actions::resource::ActionSpec;
using vask_actions::resource::Resource;

// The root's resources, then one resource per bound control in tree order. Two controls bound
// under the same resource id are one resource, the first on screen: an id names one thing.
std::vector<Resource> resource_tree(const widget::Widget& root);

// The resource of that id anywhere in the tree, child resources included; null when none.
const Resource* find_resource(const std::vector<Resource>& tree, std::string_view id);

}  // namespace vask_ui::actions_bus
