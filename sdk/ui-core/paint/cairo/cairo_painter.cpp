/*
 * Draws shapes, text, pictures and icons onto a cairo context supplied by the caller. A drawing
 * method first turns away values it cannot draw, since an error such as a matrix that cannot be
 * inverted sticks to a cairo context and stops all later drawing. It then works between a save and
 * a restore, so its colour, line width and transform do not reach the next call. Clips use the
 * same save stack and stay open between calls, so pushes and pops have to nest. Text layouts and
 * scaled pictures come from caches outside the painter.
 */
#include "vask_ui/paint/cairo_painter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "device_box.hpp"
#include "icon_theme.hpp"
#include "image_cache.hpp"
#include "layout_cache.hpp"
#include "text_layout.hpp"

namespace vask_ui::paint {
namespace {

// Cairo's image surfaces hold at most this many pixels a side.
constexpr std::uint32_t kMaxImageSide = 32767;
// Pictures shown larger than this are not kept scaled.
constexpr int kMaxKeptSide = 4096;
// Where a large picture will be once the worker has made it: a faint grey that reads as an
// empty frame on light and dark backgrounds alike.
constexpr Color kPlaceholder{0.5, 0.5, 0.5, 0.16};

// Besides NaN and infinite corners this turns away inverted rectangles, whose width or height
// comes out negative.
bool is_drawable(const Rect& rect) {
    return std::isfinite(rect.x0) && std::isfinite(rect.y0) && std::isfinite(rect.x1) && std::isfinite(rect.y1) &&
           rect.width() > 0.0 && rect.height() > 0.0;
}

void set_colour(cairo_t* cr, const Color& color) { cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a); }

// The radius is cut to half the shorter side, so that opposite corners do not overlap: 20 on a 100
// x 30 rectangle becomes 15. A negative, infinite or NaN radius gives square corners. The arcs run
// from the top right corner round to the top left, and cairo adds the straight sides between them.
void rounded_path(cairo_t* cr, const Rect& rect, double radius) {
    double r = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    r = std::min({r, rect.width() / 2.0, rect.height() / 2.0});
    if (r <= 0.0) {
        cairo_rectangle(cr, rect.x0, rect.y0, rect.width(), rect.height());
        return;
    }
    constexpr double pi = std::numbers::pi;
    // Without this, cairo would draw a line from the path's last point to the start of the first
    // arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, rect.x1 - r, rect.y0 + r, r, -pi / 2.0, 0.0);
    cairo_arc(cr, rect.x1 - r, rect.y1 - r, r, 0.0, pi / 2.0);
    cairo_arc(cr, rect.x0 + r, rect.y1 - r, r, pi / 2.0, pi);
    cairo_arc(cr, rect.x0 + r, rect.y0 + r, r, pi, 3.0 * pi / 2.0);
    cairo_close_path(cr);
}

}  // namespace

CairoPainter::CairoPainter(cairo_t* cr) : cr_(cr) {}

// Each open clip holds one cairo_save, so popping them all balances the save stack again. The
// context must still be alive at this point.
CairoPainter::~CairoPainter() {
    while (clip_depth_ > 0) pop_clip();
}

Size CairoPainter::measure_text(std::string_view text, const TextStyle& style, std::optional<double> wrap_width) const {
    return PangoMeasurer{}.measure_text(text, style, wrap_width);
}

void CairoPainter::fill_rect(const Rect& rect, const Color& color, double radius) {
    if (!is_drawable(rect)) return;
    cairo_save(cr_);
    // The path is not part of what cairo_save keeps, so one left over from earlier drawing would
    // be filled as well.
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
        // The path lies half a line further in than the border's outer edge, so its radius is
        // smaller by as much: radius 8 with a line of 2 gives 7.
        rounded_path(cr_, inner, std::isfinite(radius) ? radius - half : 0.0);
    } else {
        // Rounding can leave a side slightly below zero, hence the lower bound.
        cairo_rectangle(cr_, inner.x0, inner.y0, std::max(inner.width(), 0.0), std::max(inner.height(), 0.0));
    }
    // Not line_width, which may have been cut above.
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
    // Round caps reach half the line width past both ends, and turn a line of no length into a
    // dot.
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
    std::optional<double> width;
    // Only the top left corner has to be finite. A rectangle without a usable width still shows
    // its text, laid out with no width given.
    if (std::isfinite(rect.width()) && rect.width() > 0.0) width = rect.width();
    // Drawn in the source colour: the kept layout has none, so one serves every colour.
    text_layout::LayoutCache& cache = text_layout::LayoutCache::shared();
    // Held until the text is drawn, because the layout is the cache's own and no reference to it
    // is taken here.
    std::lock_guard lock(cache.mutex());
    cache.fit_to(cr_);
    PangoLayout* layout = cache.layout(text, style, width, wrap);
    cairo_save(cr_);
    cairo_move_to(cr_, rect.x0, rect.y0);
    set_colour(cr_, style.color);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
}

void CairoPainter::image(const Rect& dest, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (rgba == nullptr || width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return;
    if (!is_drawable(dest)) return;
    const SurfacePtr surface = image_cache::argb_surface(rgba, width, height);
    if (!surface) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    // From here on a unit is one pixel of the picture. The sides scale separately, so the
    // proportions follow dest: a 200 x 100 picture in a 50 x 50 rectangle is scaled by 0.25 across
    // and 0.5 down.
    cairo_translate(cr_, dest.x0, dest.y0);
    cairo_scale(cr_, dest.width() / width, dest.height() / height);
    image_cache::set_scaled_source(cr_, surface.get());
    cairo_rectangle(cr_, 0.0, 0.0, width, height);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void CairoPainter::image(const Rect& dest, std::span<const std::uint8_t> rgba, std::uint32_t width,
                         std::uint32_t height) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;  // 32 x 32 bits: no overflow
    // A 2 x 3 picture needs exactly 24 bytes. The first test keeps pixels * 4 from wrapping round
    // to a small number that could match. An empty span with a zero side gets through and is
    // dropped by the other overload.
    if (pixels > UINT64_MAX / 4 || static_cast<std::uint64_t>(rgba.size()) != pixels * 4) return;
    image(dest, rgba.data(), width, height);
}

void CairoPainter::shared_image(const Rect& dest, const std::shared_ptr<const std::vector<std::uint8_t>>& rgba,
                                std::uint32_t width, std::uint32_t height) {
    if (!rgba || width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return;
    // Both sides are at most kMaxImageSide by now, so the multiplication by 4 below cannot
    // overflow.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    if (static_cast<std::uint64_t>(rgba->size()) != pixels * 4 || !is_drawable(dest)) return;
    // Rotated or mirrored drawing, or a size too large to keep, is drawn from the pixels each time.
    const std::optional<DeviceBox> box = device_box(cr_, dest, kMaxKeptSide);
    if (!box) {
        image(dest, rgba->data(), width, height);
        return;
    }
    const image_cache::Found found = image_cache::scaled(rgba, width, height, box->width, box->height);
    if (!found.picture && !found.pending) return;
    cairo_save(cr_);
    // The box is already in device pixels. Without the caller's transform an exact picture lands
    // pixel on pixel, with no resampling. The caller's clip stays in force, since a change of
    // matrix does not move it.
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, box->x, box->y, box->width, box->height);
    if (found.picture && found.exact) {
        cairo_set_source_surface(cr_, found.picture.get(), box->x, box->y);
    } else if (found.picture) {
        // The same pixels at their former size, until the picture of this size is ready.
        const int w = cairo_image_surface_get_width(found.picture.get());
        const int h = cairo_image_surface_get_height(found.picture.get());
        // Cairo fixed the rectangle's position when it was added to the path, so this transform
        // affects only the source. A kept picture 100 wide in a box 150 wide is stretched by 1.5.
        cairo_translate(cr_, box->x, box->y);
        cairo_scale(cr_, static_cast<double>(box->width) / w, static_cast<double>(box->height) / h);
        image_cache::set_scaled_source(cr_, found.picture.get());
        cairo_identity_matrix(cr_);
    } else {
        cairo_set_source_rgba(cr_, kPlaceholder.r, kPlaceholder.g, kPlaceholder.b, kPlaceholder.a);
    }
    cairo_fill(cr_);
    cairo_restore(cr_);
}

std::uint64_t background_pictures_ready() { return image_cache::made_in_background(); }

void CairoPainter::icon(const Rect& dest, std::string_view name, const Color& color) {
    if (!is_drawable(dest)) return;
    icon_theme::draw_icon(cr_, dest, name, color);
}

void CairoPainter::push_clip(const Rect& rect) {
    // This save stays open until the matching pop_clip. A new clip is intersected with those
    // around it, so an inner one can never show more than an outer one.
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
    // A restore without a save would put the context into a lasting error state, so a surplus pop
    // does nothing.
    if (clip_depth_ == 0) return;
    cairo_restore(cr_);
    --clip_depth_;
}

}  // namespace vask_ui::paint
