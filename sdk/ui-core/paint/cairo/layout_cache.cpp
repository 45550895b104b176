#include "layout_cache.hpp"

#include <cmath>
#include <functional>

#include "text_layout.hpp"

namespace vask_ui::paint::text_layout {

LayoutCache& LayoutCache::shared() {
    // Lives as long as the process: painters and measurers of any lifetime use it.
    static LayoutCache* cache = new LayoutCache(4096);
    return *cache;
}

LayoutCache::LayoutCache(std::size_t capacity) : context_(new_context()), capacity_(capacity) {}

void LayoutCache::fit_to(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const std::array<double, 4> linear{m.xx, m.yx, m.xy, m.yy};
    if (fitted_ == linear) return;
    pango_cairo_update_context(cr, context_.get());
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
        entries_.pop_back();
    }
    entries_.push_front(Item{key, make_layout(context_.get(), text, style, width, wrap), std::nullopt});
    index_.emplace(std::move(key), entries_.begin());
    return entries_.front();
}

PangoLayout* LayoutCache::layout(std::string_view text, const TextStyle& style, std::optional<double> width, bool wrap) {
    return find(text, style, width, wrap).layout.get();
}

Size LayoutCache::size(std::string_view text, const TextStyle& style, std::optional<double> width, bool wrap) {
    Item& item = find(text, style, width, wrap);
    // A changed context (another drawing scale) lays the text out again; so is its size taken.
    const guint serial = pango_context_get_serial(context_.get());
    if (!item.size || item.serial != serial) {
        item.size = pixel_size(item.layout.get());
        item.serial = serial;
    }
    return *item.size;
}

}  // namespace vask_ui::paint::text_layout
