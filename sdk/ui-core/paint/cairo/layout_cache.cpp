#include "layout_cache.hpp"

#include <cmath>
#include <functional>

#include "text_layout.hpp"

namespace vask_ui::paint::text_layout {
namespace {

constexpr double kMaxWidth = 1.0e6;  // as in make_layout

int pango_width(std::optional<double> width) {
    if (!width || !std::isfinite(*width) || *width <= 0.0) return -1;
    return static_cast<int>(std::min(*width, kMaxWidth) * PANGO_SCALE);
}

}  // namespace

LayoutCache& LayoutCache::shared() {
    // Lives as long as the process: painters and measurers of any lifetime use it.
    static LayoutCache* cache = new LayoutCache(4096);
    return *cache;
}

LayoutCache::LayoutCache(std::size_t capacity) : context_(new_context()), capacity_(capacity) {}

LayoutCache::~LayoutCache() {
    for (Item& item : entries_) g_object_unref(item.layout);
    g_object_unref(context_);
}

void LayoutCache::fit_to(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const std::array<double, 4> linear{m.xx, m.yx, m.xy, m.yy};
    if (fitted_ == linear) return;
    pango_cairo_update_context(cr, context_);
    fitted_ = linear;
}

std::size_t LayoutCache::KeyHash::operator()(const Key& key) const {
    std::size_t h = std::hash<std::string>{}(key.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<double>{}(key.size));
    mix(key.weight);
    mix(key.align);
    mix(std::hash<int>{}(key.width));
    mix(key.wrap ? 1 : 0);
    return h;
}

LayoutCache::Item& LayoutCache::find(std::string_view text, const TextStyle& style, std::optional<double> width,
                                     bool wrap) {
    // Keyed by the size the text is really set in, so whatever decides it is followed.
    Key key{std::string(text), font_size(style.size), static_cast<std::uint8_t>(style.weight), static_cast<std::uint8_t>(style.align),
            pango_width(width), wrap};
    if (auto found = index_.find(key); found != index_.end()) {
        entries_.splice(entries_.begin(), entries_, found->second);
        return *found->second;
    }
    if (entries_.size() >= capacity_) {
        Item& oldest = entries_.back();
        index_.erase(oldest.key);
        g_object_unref(oldest.layout);
        entries_.pop_back();
    }
    PangoLayout* layout = make_layout(context_, text, style, width, wrap);
    entries_.push_front(Item{key, layout, std::nullopt});
    index_.emplace(std::move(key), entries_.begin());
    return entries_.front();
}

PangoLayout* LayoutCache::layout(std::string_view text, const TextStyle& style, std::optional<double> width, bool wrap) {
    return find(text, style, width, wrap).layout;
}

Size LayoutCache::size(std::string_view text, const TextStyle& style, std::optional<double> width, bool wrap) {
    Item& item = find(text, style, width, wrap);
    // A changed context (another drawing scale) lays the text out again; so is its size taken.
    const guint serial = pango_context_get_serial(context_);
    if (!item.size || item.serial != serial) {
        item.size = pixel_size(item.layout);
        item.serial = serial;
    }
    return *item.size;
}

}  // namespace vask_ui::paint::text_layout
