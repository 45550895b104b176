#pragma once

// Text laid out once and kept. A frame measures and draws the same texts in the same styles
// again and again (layout asks a column's children for their size several times), and a Pango
// layout is by far the dearest part of that; so layouts, and the sizes they give, are kept by
// text, style, width and wrapping, the least recently used going first once the cache is full.

#include <pango/pangocairo.h>

#include <array>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "handles/gobject_ptr.hpp"
#include "vask_ui/paint/painter.hpp"

namespace vask_ui::paint::text_layout {

class LayoutCache {
public:
    // The one cache of the process, on the one Pango context that measuring and drawing share.
    static LayoutCache& shared();

    explicit LayoutCache(std::size_t capacity);
    LayoutCache(const LayoutCache&) = delete;
    LayoutCache& operator=(const LayoutCache&) = delete;

    PangoContext* context() const { return context_.get(); }
    std::mutex& mutex() { return mutex_; }

    // With the mutex held: fits the context to the drawing's scale. Telling Pango the context's
    // place on a surface counts as a change every time, after which every kept layout is laid
    // out again; so it is told only when the scale (the part of the transformation that can
    // matter) is not the one it was last told.
    void fit_to(cairo_t* cr);

    // Both with the mutex held. The layout stays the cache's and lives until a later call.
    PangoLayout* layout(std::string_view text, const TextStyle& style, std::optional<double> width, bool wrap);
    Size size(std::string_view text, const TextStyle& style, std::optional<double> width, bool wrap);
    std::size_t count() const { return entries_.size(); }

private:
    struct Key {  // a style's colour is no part of it: a layout holds none
        std::string text;
        double size = 0.0;
        std::uint8_t weight = 0;
        std::uint8_t align = 0;
        int width = -1;  // Pango units; -1 for none
        bool wrap = false;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Item {
        Key key;
        handles::GObjectPtr<PangoLayout> layout;
        std::optional<Size> size;
        guint serial = 0;  // the context's, when the size was taken
    };

    Item& find(std::string_view text, const TextStyle& style, std::optional<double> width, bool wrap);

    handles::GObjectPtr<PangoContext> context_;
    std::optional<std::array<double, 4>> fitted_;  // the linear part of the last matrix told
    std::size_t capacity_;
    std::mutex mutex_;
    std::list<Item> entries_;  // most recently used first
    std::unordered_map<Key, std::list<Item>::iterator, KeyHash> index_;
};

}  // namespace vask_ui::paint::text_layout
