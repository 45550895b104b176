#pragma once

// Placeholder until the action records land: only what the widget contract needs to name.

#include <string>
#include <vector>

namespace vask_actions::resource {

struct Resource {
    std::string id;
    std::string kind;
    std::string title;
    std::vector<Resource> children;
};

}  // namespace vask_actions::resource
