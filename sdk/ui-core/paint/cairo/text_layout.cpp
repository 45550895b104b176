/*
 * Text and style become a configured Pango layout here, and a layout's extents become whole
 * pixels. Sizes and widths first pass through helpers that turn unusable numbers into ones Pango
 * accepts. A layout is then built on a context the caller supplies, with its font, text, width and
 * alignment set in turn. Measuring goes through the shared layout cache, under that cache's mutex.
 */
#include "text_layout.hpp"

#include <cmath>

#include "handles/owned.hpp"
#include "layout_cache.hpp"
#include "vask_ui/paint/cairo_painter.hpp"
#include "vask_ui/paint/text_scale.hpp"

namespace vask_ui::paint::text_layout {
namespace {

// Pango keeps positions in 32-bit units of 1/1024 pixel; wider lines than this are not asked for.
constexpr double kMaxWidth = 1.0e6;

PangoWeight pango_weight(FontWeight weight) {
    switch (weight) {
        case FontWeight::Medium: return PANGO_WEIGHT_MEDIUM;
        case FontWeight::Bold: return PANGO_WEIGHT_BOLD;
        case FontWeight::Regular: break;
    }
    return PANGO_WEIGHT_NORMAL;
}

PangoAlignment pango_alignment(TextAlign align) {
    switch (align) {
        case TextAlign::Center: return PANGO_ALIGN_CENTER;
        case TextAlign::End: return PANGO_ALIGN_RIGHT;
        case TextAlign::Start: break;
    }
    return PANGO_ALIGN_LEFT;
}

}  // namespace

// The text scale is applied before the cap, so a size of 600 at scale 2 gives 1000, not 1200. NaN,
// infinity, zero and negative sizes give 1 pixel, unscaled.
double font_size(double size) {
    constexpr double kMaxFontSize = 1000.0;
    if (!std::isfinite(size) || size <= 0.0) return 1.0;
    return std::min(size * text_scale(), kMaxFontSize);
}

int pango_width(std::optional<double> width) {
    if (!width || !std::isfinite(*width) || *width <= 0.0) return -1;
    // The cap comes before the cast: 1.0e6 * 1024 is 1,024,000,000, which still fits an int. A
    // width of 100.5 gives 102912; the fraction of a unit is dropped.
    return static_cast<int>(std::min(*width, kMaxWidth) * PANGO_SCALE);
}

handles::GObjectPtr<PangoContext> new_context() {
    handles::GObjectPtr<PangoContext> context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    const handles::Owned<cairo_font_options_t, cairo_font_options_destroy> options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context.get(), options.get());
    // Pango otherwise rounds glyph positions to whole pixels, which would undo the unhinted
    // metrics chosen above.
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    return context;
}

handles::GObjectPtr<PangoLayout> make_layout(PangoContext* context, std::string_view text, const TextStyle& style,
                                             std::optional<double> width, bool wrap) {
    handles::GObjectPtr<PangoLayout> layout(pango_layout_new(context));

    const handles::Owned<PangoFontDescription, pango_font_description_free> font(pango_font_description_new());
    pango_font_description_set_family_static(font.get(), "Sans");
    // An absolute size is in device units rather than points, so the font resolution does not
    // alter it.
    pango_font_description_set_absolute_size(font.get(), font_size(style.size) * PANGO_SCALE);
    pango_font_description_set_weight(font.get(), pango_weight(style.weight));
    pango_layout_set_font_description(layout.get(), font.get());

    // Text from files and peers need not be UTF-8; Pango accepts only valid text.
    const handles::GPtr<char> valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    // The length is read from the terminator because repair can lengthen the text: one bad byte
    // becomes the three-byte U+FFFD.
    pango_layout_set_text(layout.get(), valid.get(), -1);

    if (const int units = pango_width(width); units >= 0) {
        pango_layout_set_width(layout.get(), units);
        if (wrap) {
            // Breaks fall between words, or inside a word too long for a line.
            pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        } else {
            pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        }
    }
    pango_layout_set_alignment(layout.get(), pango_alignment(style.align));
    return layout;
}

Size pixel_size(PangoLayout* layout) {
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    // A width of 10496 units is 10.25 pixels and gives 11; rounding down could make a box too
    // narrow for its own text.
    return Size{std::ceil(static_cast<double>(width) / PANGO_SCALE), std::ceil(static_cast<double>(height) / PANGO_SCALE)};
}

}  // namespace vask_ui::paint::text_layout

namespace vask_ui::paint {

Size PangoMeasurer::measure_text(std::string_view text, const TextStyle& style, std::optional<double> wrap_width) const {
    TextStyle measured = style;
    measured.align = TextAlign::Start;  // alignment moves lines, it never changes their size
    text_layout::LayoutCache& cache = text_layout::LayoutCache::shared();
    // Held until the size has been returned, as other users share this cache.
    std::lock_guard lock(cache.mutex());
    return cache.size(text, measured, wrap_width, true);
}

}  // namespace vask_ui::paint
