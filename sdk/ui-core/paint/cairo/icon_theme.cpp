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
#include "handles/gobject_ptr.hpp"
#include "vask_ui/paint/cairo_owners.hpp"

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
    std::map<std::string, handles::GObjectPtr<RsvgHandle>, std::less<>> icons;  // null: not in the theme
    std::map<std::tuple<std::string, int, int>, SurfacePtr> masks;            // null: did not render
};

Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}

RsvgHandle* load(std::string_view name) {
    auto found = cache().icons.find(name);
    if (found != cache().icons.end()) return found->second.get();
    handles::GObjectPtr<RsvgHandle> handle;
    if (is_plain_name(name)) {
        if (std::optional<std::filesystem::path> path = find_file(name)) {
            GError* error = nullptr;
            handle.reset(rsvg_handle_new_from_file(path->c_str(), &error));
            const handles::GErrorPtr dropped(error);
        }
    }
    return cache().icons.emplace(std::string(name), std::move(handle)).first->second.get();
}

// The icon's coverage, rendered; null when it did not render.
SurfacePtr render_mask(RsvgHandle* handle, int width, int height) {
    SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    bool rendered = false;
    {
        const ContextPtr cr(cairo_create(mask.get()));
        const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
        GError* error = nullptr;
        rendered = rsvg_handle_render_document(handle, cr.get(), &viewport, &error);
        const handles::GErrorPtr dropped(error);
    }
    cairo_surface_flush(mask.get());
    if (!rendered || cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return mask;
}

struct Mask {
    cairo_surface_t* surface = nullptr;
    SurfacePtr unkept;  // holds `surface` when the cache does not
};

// The icon's coverage at this many device pixels, rendered once.
Mask mask_of(std::string_view name, int width, int height) {
    auto key = std::make_tuple(std::string(name), width, height);
    if (auto found = cache().masks.find(key); found != cache().masks.end()) return Mask{found->second.get(), nullptr};
    // A size no icon is drawn at is rendered but not kept, so odd requests cannot fill memory.
    const bool keep = width <= 256 && height <= 256 && cache().masks.size() < 512;
    SurfacePtr mask;
    if (RsvgHandle* handle = load(name)) mask = render_mask(handle, width, height);
    cairo_surface_t* surface = mask.get();
    if (!keep) return Mask{surface, std::move(mask)};
    cache().masks.emplace(std::move(key), std::move(mask));
    return Mask{surface, nullptr};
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
    return true;
}

}  // namespace vask_ui::paint::icon_theme
