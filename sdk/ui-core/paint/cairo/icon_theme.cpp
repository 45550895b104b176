#include "icon_theme.hpp"

#include <librsvg/rsvg.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vask_ui::paint::icon_theme {
namespace {

constexpr std::string_view kTheme = "Adwaita";

// Names come from the toolkit's own table, but a name is still never allowed to leave the
// theme folder.
bool is_plain_name(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() > 200) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::vector<std::filesystem::path> theme_folders() {
    std::vector<std::filesystem::path> folders;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && home[0] == '/') {
        folders.push_back(std::filesystem::path(home) / "icons" / kTheme);
    }
    std::string dirs = "/usr/local/share:/usr/share";
    if (const char* env = std::getenv("XDG_DATA_DIRS"); env != nullptr && env[0] != '\0') dirs = env;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string_view dir(dirs.data() + start, end - start);
        if (!dir.empty() && dir.front() == '/') folders.push_back(std::filesystem::path(dir) / "icons" / kTheme);
        start = end + 1;
    }
    folders.push_back(std::filesystem::path("/usr/share/icons") / kTheme);
    return folders;
}

std::optional<std::filesystem::path> find_file(std::string_view name) {
    const std::string files[] = {std::string(name) + ".svg", std::string(name) + "-symbolic.svg"};
    for (const std::string& file : files) {
        for (const std::filesystem::path& folder : theme_folders()) {
            std::error_code ec;
            std::filesystem::directory_iterator contexts(folder / "scalable", ec);
            if (ec) continue;
            for (const auto& context : contexts) {
                std::filesystem::path candidate = context.path() / file;
                if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
            }
        }
    }
    return std::nullopt;
}

// Loaded icons stay for the life of the process: the set is small and drawn every frame.
struct Cache {
    std::mutex mutex;
    std::map<std::string, RsvgHandle*, std::less<>> handles;  // null: not in the theme
};

Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}

RsvgHandle* load(std::string_view name) {
    auto found = cache().handles.find(name);
    if (found != cache().handles.end()) return found->second;
    RsvgHandle* handle = nullptr;
    if (is_plain_name(name)) {
        if (std::optional<std::filesystem::path> path = find_file(name)) {
            GError* error = nullptr;
            handle = rsvg_handle_new_from_file(path->c_str(), &error);
            if (error != nullptr) g_error_free(error);
        }
    }
    cache().handles.emplace(std::string(name), handle);
    return handle;
}

}  // namespace

bool draw_icon(cairo_t* cr, const Rect& dest, std::string_view name, const Color& color) {
    if (!(dest.width() > 0.0) || !(dest.height() > 0.0)) return false;
    std::lock_guard lock(cache().mutex);
    RsvgHandle* handle = load(name);
    if (handle == nullptr) return false;

    cairo_save(cr);
    cairo_push_group(cr);
    const RsvgRectangle viewport{dest.x0, dest.y0, dest.width(), dest.height()};
    GError* error = nullptr;
    const bool rendered = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error != nullptr) g_error_free(error);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    if (rendered) {
        // A symbolic icon is one shape; its coverage takes the caller's colour.
        cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
        cairo_mask(cr, shape);
    }
    cairo_pattern_destroy(shape);
    cairo_restore(cr);
    return rendered;
}

}  // namespace vask_ui::paint::icon_theme
