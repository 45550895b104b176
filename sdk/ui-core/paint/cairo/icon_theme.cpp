#include "icon_theme.hpp"

#include <librsvg/rsvg.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "device_box.hpp"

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

// Loaded icons stay for the life of the process: the set is small and drawn every frame. So do
// their pictures at each size in device pixels, as coverage masks: an SVG rendering is far
// dearer than laying a mask down in the caller's colour.
struct Cache {
    std::mutex mutex;
    std::map<std::string, RsvgHandle*, std::less<>> handles;  // null: not in the theme
    std::map<std::tuple<std::string, int, int>, cairo_surface_t*> masks;  // null: did not render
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

struct Mask {
    cairo_surface_t* surface = nullptr;
    bool owned = false;  // not kept: the caller destroys it
};

// The icon's coverage at this many device pixels, rendered once.
Mask mask_of(std::string_view name, int width, int height) {
    auto key = std::make_tuple(std::string(name), width, height);
    if (auto found = cache().masks.find(key); found != cache().masks.end()) return Mask{found->second, false};
    // A size no icon is drawn at is rendered but not kept, so odd requests cannot fill memory.
    const bool keep = width <= 256 && height <= 256 && cache().masks.size() < 512;
    cairo_surface_t* mask = nullptr;
    if (RsvgHandle* handle = load(name)) {
        mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cairo_t* cr = cairo_create(mask);
        const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
        GError* error = nullptr;
        const bool rendered = rsvg_handle_render_document(handle, cr, &viewport, &error);
        if (error != nullptr) g_error_free(error);
        cairo_destroy(cr);
        cairo_surface_flush(mask);
        if (!rendered || cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(mask);
            mask = nullptr;
        }
    }
    if (!keep) return Mask{mask, true};
    cache().masks.emplace(std::move(key), mask);
    return Mask{mask, false};
}

}  // namespace

bool draw_icon(cairo_t* cr, const Rect& dest, std::string_view name, const Color& color) {
    if (!(dest.width() > 0.0) || !(dest.height() > 0.0)) return false;
    // Laid on whole device pixels at its size there, so it stays sharp.
    const std::optional<DeviceBox> box = device_box(cr, dest, 4096);
    if (!box) return false;

    std::lock_guard lock(cache().mutex);
    const Mask mask = mask_of(name, box->width, box->height);
    if (mask.surface == nullptr) return false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // A symbolic icon is one shape; its coverage takes the caller's colour.
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_mask_surface(cr, mask.surface, box->x, box->y);
    cairo_restore(cr);
    if (mask.owned) cairo_surface_destroy(mask.surface);
    return true;
}

}  // namespace vask_ui::paint::icon_theme
