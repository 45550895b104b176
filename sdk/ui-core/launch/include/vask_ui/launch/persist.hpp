#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vask_ui::persist {

// A program's own folder for state that outlives the window.
struct Store {
    std::filesystem::path directory;
};

// The program's folder under the user's state directory, created when missing; absent when the
// application id is not a plain reverse-domain name or the folder cannot be made.
std::optional<Store> open(std::string_view application_id);

}  // namespace vask_ui::persist
