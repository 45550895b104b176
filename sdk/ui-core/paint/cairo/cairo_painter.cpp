#include "vask_ui/paint/cairo_painter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "icon_theme.hpp"
#include "text_layout.hpp"

namespace vask_ui::paint {
namespace {

// Cairo's image surfaces hold at most this many pixels a side.
constexpr std::uint32_t kMaxImageSide = 32767;

bool is_drawable(const Rect& rect) {
    return std::isfinite(rect.x0) && std::isfinite(rect.y0) && std::isfinite(rect.x1) && std::isfinite(rect.y1) &&
           rect.width() > 0.0 && rect.height() > 0.0;
}

void set_colour(cairo_t* cr, const Color& color) { cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a); }

void rounded_path(cairo_t* cr, const Rect& rect, double radius) {
    double r = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    r = std::min({r, rect.width() / 2.0, rect.height() / 2.0});
    if (r <= 0.0) {
        cairo_rectangle(cr, rect.x0, rect.y0, rect.width(), rect.height());
        return;
    }
    constexpr double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, rect.x1 - r, rect.y0 + r, r, -pi / 2.0, 0.0);
    cairo_arc(cr, rect.x1 - r, rect.y1 - r, r, 0.0, pi / 2.0);
    cairo_arc(cr, rect.x0 + r, rect.y1 - r, r, pi / 2.0, pi);
    cairo_arc(cr, rect.x0 + r, rect.y0 + r, r, pi, 3.0 * pi / 2.0);
    cairo_close_path(cr);
}

std::uint8_t premultiply(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(channel) * alpha + 127) / 255);
}

// Straight RGBA rows into Cairo's premultiplied native-endian ARGB words.
cairo_surface_t* argb_surface(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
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
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

CairoPainter::CairoPainter(cairo_t* cr) : cr_(cr), context_(text_layout::new_context()) {}

CairoPainter::~CairoPainter() {
    while (clip_depth_ > 0) pop_clip();
    g_object_unref(context_);
}

Size CairoPainter::measure_text(std::string_view text, const TextStyle& style, std::optional<double> wrap_width) const {
    TextStyle measured = style;
    measured.align = TextAlign::Start;
    PangoLayout* layout = text_layout::make_layout(context_, text, measured, wrap_width, true);
    const Size size = text_layout::pixel_size(layout);
    g_object_unref(layout);
    return size;
}

void CairoPainter::fill_rect(const Rect& rect, const Color& color, double radius) {
    if (!is_drawable(rect)) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    rounded_path(cr_, rect, radius);
    set_colour(cr_, color);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void CairoPainter::stroke_rect(const Rect& rect, const Color& color, double line_width, double radius) {
    if (!is_drawable(rect) || !std::isfinite(line_width) || line_width <= 0.0) return;
    // The stroke lies inside the rectangle, so neighbours never paint over each other's border.
    const double half = std::min({line_width, rect.width(), rect.height()}) / 2.0;
    const Rect inner{rect.x0 + half, rect.y0 + half, rect.x1 - half, rect.y1 - half};
    cairo_save(cr_);
    cairo_new_path(cr_);
    if (inner.width() > 0.0 && inner.height() > 0.0) {
        rounded_path(cr_, inner, std::isfinite(radius) ? radius - half : 0.0);
    } else {
        cairo_rectangle(cr_, inner.x0, inner.y0, std::max(inner.width(), 0.0), std::max(inner.height(), 0.0));
    }
    cairo_set_line_width(cr_, 2.0 * half);
    set_colour(cr_, color);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void CairoPainter::line(Point from, Point to, const Color& color, double line_width) {
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y) ||
        !std::isfinite(line_width) || line_width <= 0.0) {
        return;
    }
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    cairo_set_line_width(cr_, line_width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    set_colour(cr_, color);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void CairoPainter::fill_circle(Point centre, double radius, const Color& color) {
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius) || radius <= 0.0) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_arc(cr_, centre.x, centre.y, radius, 0.0, 2.0 * std::numbers::pi);
    set_colour(cr_, color);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void CairoPainter::text(const Rect& rect, std::string_view text, const TextStyle& style, bool wrap) {
    if (text.empty() || !std::isfinite(rect.x0) || !std::isfinite(rect.y0)) return;
    pango_cairo_update_context(cr_, context_);
    std::optional<double> width;
    if (std::isfinite(rect.width()) && rect.width() > 0.0) width = rect.width();
    PangoLayout* layout = text_layout::make_layout(context_, text, style, width, wrap);
    cairo_save(cr_);
    cairo_move_to(cr_, rect.x0, rect.y0);
    set_colour(cr_, style.color);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
    g_object_unref(layout);
}

void CairoPainter::image(const Rect& dest, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (rgba == nullptr || width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return;
    if (!is_drawable(dest)) return;
    cairo_surface_t* surface = argb_surface(rgba, width, height);
    if (surface == nullptr) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_translate(cr_, dest.x0, dest.y0);
    cairo_scale(cr_, dest.width() / width, dest.height() / height);
    cairo_set_source_surface(cr_, surface, 0.0, 0.0);
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Edge pixels are repeated outward so a scaled picture has no faded border.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_rectangle(cr_, 0.0, 0.0, width, height);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(surface);
}

void CairoPainter::image(const Rect& dest, std::span<const std::uint8_t> rgba, std::uint32_t width,
                         std::uint32_t height) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;  // 32 x 32 bits: no overflow
    if (pixels > UINT64_MAX / 4 || static_cast<std::uint64_t>(rgba.size()) != pixels * 4) return;
    image(dest, rgba.data(), width, height);
}

void CairoPainter::icon(const Rect& dest, std::string_view name, const Color& color) {
    if (!is_drawable(dest)) return;
    icon_theme::draw_icon(cr_, dest, name, color);
}

void CairoPainter::push_clip(const Rect& rect) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    if (is_drawable(rect)) {
        cairo_rectangle(cr_, rect.x0, rect.y0, rect.width(), rect.height());
    }
    // An empty or broken rectangle clips everything away.
    cairo_clip(cr_);
    ++clip_depth_;
}

void CairoPainter::pop_clip() {
    if (clip_depth_ == 0) return;
    cairo_restore(cr_);
    --clip_depth_;
}

}  // namespace vask_ui::paint
