#pragma once

// The resource tree as the JSON text that ListResources answers: an array of resources, each
//   {"id", "kind", "title", "actions": [...], "children": [...]}
// and each action
//   {"name", "title", "kind", "operation", "payload", "params": [{"name", "type", "required"}]}
// with keys in that order. "kind" is the execution kind as a number, "operation" the operation
// type (null when the action has none), "payload" the payload text exactly as the action hands
// it to the program (the text InvokeOperation takes), or null for an action whose payload is
// made from its arguments; "params" says which arguments Invoke takes.

#include <string>
#include <vector>

#include "vask_actions/resource.hpp"

namespace vask_ui::actions_bus {

// Never fails: bytes that are not UTF-8 in a title or payload come out as U+FFFD.
std::string tree_json(const std::vector<vask_actions::resource::Resource>& tree);

}  // namespace vask_ui::actions_bus
