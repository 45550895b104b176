#include "image_cache.hpp"

#include <list>
#include <mutex>

namespace vask_ui::paint::image_cache {
namespace {

// A few pages and previews are on screen at a time; a page shown at another size (a resized
// window) replaces its older pictures as they age out.
constexpr std::size_t kCapacity = 8;

std::uint8_t premultiply(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(channel) * alpha + 127) / 255);
}

struct Entry {
    std::weak_ptr<const std::vector<std::uint8_t>> pixels;  // identity: the same live buffer
    const std::vector<std::uint8_t>* address = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int device_width = 0;
    int device_height = 0;
    SurfacePtr surface;
};

struct Cache {
    std::mutex mutex;
    std::list<Entry> entries;  // most recently used first
};

Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}

SurfacePtr make_scaled(const Pixels& rgba, std::uint32_t width, std::uint32_t height, int device_width,
                       int device_height) {
    const SurfacePtr source = argb_surface(rgba->data(), width, height);
    if (!source) return nullptr;
    SurfacePtr target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, device_width, device_height));
    if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    {
        const ContextPtr owned(cairo_create(target.get()));
        cairo_t* cr = owned.get();
        cairo_scale(cr, static_cast<double>(device_width) / width, static_cast<double>(device_height) / height);
        set_scaled_source(cr, source.get());
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    }
    cairo_surface_flush(target.get());
    return target;
}

}  // namespace

void set_scaled_source(cairo_t* cr, cairo_surface_t* picture) {
    cairo_set_source_surface(cr, picture, 0.0, 0.0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Edge pixels are repeated outward so a scaled picture has no faded border.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
}

SurfacePtr argb_surface(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = rgba + static_cast<std::size_t>(y) * row_bytes;
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (std::uint32_t x = 0; x < width; ++x, in += 4) {
            const std::uint8_t a = in[3];
            out[x] = (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(premultiply(in[0], a)) << 16) |
                     (static_cast<std::uint32_t>(premultiply(in[1], a)) << 8) | premultiply(in[2], a);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

SurfacePtr scaled(const Pixels& rgba, std::uint32_t width, std::uint32_t height, int device_width,
                        int device_height) {
    if (!rgba || device_width <= 0 || device_height <= 0) return nullptr;
    std::lock_guard lock(cache().mutex);
    std::list<Entry>& entries = cache().entries;
    // Pictures of pixels that are gone can never be asked for again.
    entries.remove_if([](const Entry& e) { return e.pixels.expired(); });
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->address == rgba.get() && it->width == width && it->height == height &&
            it->device_width == device_width && it->device_height == device_height) {
            entries.splice(entries.begin(), entries, it);
            return SurfacePtr(cairo_surface_reference(entries.front().surface.get()));
        }
    }
    SurfacePtr surface = make_scaled(rgba, width, height, device_width, device_height);
    if (!surface) return nullptr;
    if (entries.size() >= kCapacity) entries.pop_back();
    cairo_surface_t* kept = surface.get();
    entries.push_front(Entry{rgba, rgba.get(), width, height, device_width, device_height, std::move(surface)});
    return SurfacePtr(cairo_surface_reference(kept));
}

std::size_t kept() {
    std::lock_guard lock(cache().mutex);
    return cache().entries.size();
}

}  // namespace vask_ui::paint::image_cache
