#include "image_cache.hpp"

#include <atomic>
#include <list>
#include <mutex>
#include <new>
#include <optional>

#include "reduced_picture.hpp"
#include "vask_ui/thread/spawn.hpp"
#include "vask_ui/wake/wake.hpp"

namespace vask_ui::paint::image_cache {
namespace {

// A few pages and previews are on screen at a time; a page shown at another size (a resized
// window) replaces its older pictures as they age out.
constexpr std::size_t kCapacity = 8;

std::uint8_t premultiply(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(channel) * alpha + 127) / 255);
}

// Which picture: the very pixels (a live buffer at its address) at one device size.
struct Key {
    const std::vector<std::uint8_t>* address = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int device_width = 0;
    int device_height = 0;
    bool operator==(const Key&) const = default;
};

struct Entry {
    std::weak_ptr<const std::vector<std::uint8_t>> pixels;  // identity: the same live buffer
    Key key;
    SurfacePtr surface;
};

// A picture the worker is asked for. The pixels are not kept alive by the request: a page
// removed before its turn is simply not made.
struct Request {
    std::weak_ptr<const std::vector<std::uint8_t>> pixels;
    Key key;
};

struct Cache {
    std::mutex mutex;
    std::list<Entry> entries;     // most recently used first
    std::list<Request> requests;  // newest first: the picture on screen now goes before older ones
    std::optional<Key> in_hand;   // the request the worker is making now
    bool worker_running = false;
    std::atomic<std::uint64_t> made{0};
};

Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}

SurfacePtr reference(cairo_surface_t* surface) { return SurfacePtr(cairo_surface_reference(surface)); }

void keep(std::list<Entry>& entries, const Pixels& pixels, const Key& key, SurfacePtr surface) {
    if (entries.size() >= kCapacity) entries.pop_back();
    entries.push_front(Entry{pixels, key, std::move(surface)});
}

SurfacePtr make_at_once(const Pixels& rgba, const Key& key) {
    const SurfacePtr source = argb_surface(rgba->data(), key.width, key.height);
    if (!source) return nullptr;
    return scaled_copy(source.get(), key.width, key.height, key.device_width, key.device_height);
}

SurfacePtr make_reduced(const Pixels& rgba, const Key& key) {
    try {
        return reduced_picture::reduced(rgba->data(), key.width, key.height, key.device_width, key.device_height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Takes the newest request until none is left; the worker ends with the last one.
void work() {
    Cache& c = cache();
    for (;;) {
        Request request;
        {
            std::lock_guard lock(c.mutex);
            if (c.requests.empty()) {
                c.in_hand.reset();
                c.worker_running = false;
                return;
            }
            request = std::move(c.requests.front());
            c.requests.pop_front();
            c.in_hand = request.key;
        }
        Pixels pixels = request.pixels.lock();
        SurfacePtr picture = pixels ? make_reduced(pixels, request.key) : nullptr;
        if (!picture) continue;
        {
            std::lock_guard lock(c.mutex);
            c.in_hand.reset();
            keep(c.entries, pixels, request.key, std::move(picture));
        }
        c.made.fetch_add(1, std::memory_order_release);
        wake::WakeHandle().wake();
    }
}

bool asked_for(const Cache& c, const Key& key) {
    if (c.in_hand == key) return true;
    for (const Request& r : c.requests) {
        if (r.key == key) return true;
    }
    return false;
}

// Queues the request and starts the worker when none runs; false when no worker could start.
bool ask_worker(Cache& c, const Pixels& rgba, const Key& key) {
    if (asked_for(c, key)) return true;
    c.requests.push_front(Request{rgba, key});
    // Sizes passed through while a window is dragged are stale once newer ones are asked for.
    if (c.requests.size() > kCapacity) c.requests.pop_back();
    if (c.worker_running) return true;
    c.worker_running = vask_ui::thread::spawn_job("vask-picture", {&work, [](std::string_view) {
                                                                        Cache& owner = cache();
                                                                        std::lock_guard lock(owner.mutex);
                                                                        owner.in_hand.reset();
                                                                        owner.worker_running = false;
                                                                    }});
    if (!c.worker_running) c.requests.remove_if([&](const Request& r) { return r.key == key; });
    return c.worker_running;
}

// The same pixels kept at another size, most recently used first.
SurfacePtr stand_in(const std::list<Entry>& entries, const Key& key) {
    for (const Entry& e : entries) {
        if (e.key.address == key.address && e.key.width == key.width && e.key.height == key.height)
            return reference(e.surface.get());
    }
    return nullptr;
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

SurfacePtr scaled_copy(cairo_surface_t* source, std::uint32_t width, std::uint32_t height, int device_width,
                       int device_height) {
    SurfacePtr target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, device_width, device_height));
    if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    {
        const ContextPtr owned(cairo_create(target.get()));
        cairo_t* cr = owned.get();
        cairo_scale(cr, static_cast<double>(device_width) / width, static_cast<double>(device_height) / height);
        set_scaled_source(cr, source);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    }
    cairo_surface_flush(target.get());
    return target;
}

Found scaled(const Pixels& rgba, std::uint32_t width, std::uint32_t height, int device_width, int device_height) {
    if (!rgba || device_width <= 0 || device_height <= 0) return {};
    const Key key{rgba.get(), width, height, device_width, device_height};
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    std::list<Entry>& entries = c.entries;
    // Pictures of pixels that are gone can never be asked for again.
    entries.remove_if([](const Entry& e) { return e.pixels.expired(); });
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->key == key) {
            entries.splice(entries.begin(), entries, it);
            return Found{reference(entries.front().surface.get()), true, false};
        }
    }
    const bool large = std::uint64_t{width} * height > kAtOncePixels;
    if (large && ask_worker(c, rgba, key)) return Found{stand_in(entries, key), false, true};
    // A small picture, or a large one with no worker to make it: made here, reduced straight
    // from the pixels when large so that no full-size copy is made even then.
    SurfacePtr surface = large ? make_reduced(rgba, key) : make_at_once(rgba, key);
    if (!surface) return {};
    cairo_surface_t* made = surface.get();
    keep(entries, rgba, key, std::move(surface));
    return Found{reference(made), true, false};
}

std::uint64_t made_in_background() { return cache().made.load(std::memory_order_acquire); }

std::size_t kept() {
    std::lock_guard lock(cache().mutex);
    return cache().entries.size();
}

}  // namespace vask_ui::paint::image_cache
