/*
 * Finds and creates the directory where an application keeps its state, named by its id under the
 * user's state directory. A refused id, no usable base or a failed creation gives no store.
 */
#include "vask_ui/launch/persist.hpp"

#include <cstdlib>
#include <system_error>

namespace vask_ui::persist {
namespace {

bool is_plain_id(std::string_view id) {
    // The id becomes a single path component, so it must not climb out of the base directory.
    if (id.empty() || id.front() == '.' || id.find("..") != std::string_view::npos) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::optional<Store> open(std::string_view application_id) {
    if (!is_plain_id(application_id)) return std::nullopt;
    std::filesystem::path base;
    // A relative path here is ignored and HOME is tried instead.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::filesystem::path(home) / ".local" / "state";
    } else {
        return std::nullopt;
    }
    std::filesystem::path dir = base / application_id;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return std::nullopt;
    return Store{dir};
}

}  // namespace vask_ui::persist
