/*
 * Builds the list of resources a root offers and finds entries in it by id. The root's own
 * resources come first, followed by those of descendants that its control bindings refer to.
 */
#include "vask_ui/actions_bus/resource_tree.hpp"

#include <string>
#include <unordered_set>

namespace vask_ui::actions_bus {
namespace {

// Every descendant's resource whose id a binding names, in tree order, once per id.
void collect_bound(const widget::Widget& widget, const std::unordered_set<std::string>& bound,
                   std::unordered_set<std::string>& taken, std::vector<Resource>& out) {
    for (const widget::Widget* child : widget.children()) {
        if (child == nullptr) continue;
        for (Resource& resource : child->resources()) {
            // The bound test comes first, so only wanted ids enter taken; a failed insert means an
            // earlier widget or the root already supplied that id.
            if (bound.contains(resource.id) && taken.insert(resource.id).second) out.push_back(std::move(resource));
        }
        collect_bound(*child, bound, taken, out);
    }
}

}  // namespace

std::vector<Resource> resource_tree(const widget::Widget& root) {
    std::vector<Resource> tree = root.resources();
    std::unordered_set<std::string> bound;
    for (const widget::ControlActionBinding& binding : root.control_action_bindings()) {
        if (binding.action) bound.insert(binding.action->resource_id);
    }
    if (bound.empty()) return tree;
    std::unordered_set<std::string> taken;
    for (const Resource& resource : tree) taken.insert(resource.id);
    collect_bound(root, bound, taken, tree);
    return tree;
}

// Searches depth first, each resource before its children, so the first match wins. The pointer
// refers into the given tree and is null when nothing matches.
const Resource* find_resource(const std::vector<Resource>& tree, std::string_view id) {
    for (const Resource& resource : tree) {
        if (resource.id == id) return &resource;
        if (const Resource* found = find_resource(resource.children, id)) return found;
    }
    return nullptr;
}

}  // namespace vask_ui::actions_bus
