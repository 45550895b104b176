/*
 * Keeps the pixels of a frame in an image surface and repaints all of it or only the areas given.
 * A successful resize has to come before repaint, which otherwise returns an empty box. A change
 * of size discards the picture, and the next repaint then covers the whole surface whatever areas
 * it is given. The returned box bounds the pixels that were painted again.
 */
#include "vask_ui/paint/frame_surface.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vask_ui::paint {
namespace {

// The device pixels an area touches, whole pixels outward, within the surface.
PixelBox pixels_of(const Rect& area, double scale, int width, int height) {
    // Painting too much only costs time, while painting too little would leave old pixels, so an
    // area with a corner that is not finite stands for the whole surface.
    if (!std::isfinite(area.x0) || !std::isfinite(area.y0) || !std::isfinite(area.x1) || !std::isfinite(area.y1)) {
        return PixelBox{0, 0, width, height};
    }
    // Clamping comes before the cast, since converting a double outside the range of int is
    // undefined. At scale 1.5 an area from 10.5 to 20.5 becomes 15.75 to 30.75, so pixels 15 up to
    // 31, a width of 16.
    const int x0 = static_cast<int>(std::clamp(std::floor(area.x0 * scale), 0.0, static_cast<double>(width)));
    const int y0 = static_cast<int>(std::clamp(std::floor(area.y0 * scale), 0.0, static_cast<double>(height)));
    const int x1 = static_cast<int>(std::clamp(std::ceil(area.x1 * scale), 0.0, static_cast<double>(width)));
    const int y1 = static_cast<int>(std::clamp(std::ceil(area.y1 * scale), 0.0, static_cast<double>(height)));
    return PixelBox{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// An empty box adds nothing, as its position would otherwise pull the bounds towards it. Spans 10
// to 30 and 50 to 60 give 10 to 60, the gap included.
PixelBox bounds_of(const PixelBox& a, const PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return PixelBox{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool FrameSurface::resize(int width, int height) {
    if (surface_ != nullptr && width == width_ && height == height_) return true;
    // Released before the new one is made, so both are not in memory together. A failure below
    // leaves no surface and a size of 0 x 0.
    surface_.reset();
    painted_ = false;
    width_ = height_ = 0;
    if (width <= 0 || height <= 0) return false;
    SurfacePtr made(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(made.get()) != CAIRO_STATUS_SUCCESS) return false;
    surface_ = std::move(made);
    width_ = width;
    height_ = height;
    return true;
}

PixelBox FrameSurface::repaint(const Color& background, double scale, std::optional<std::span<const Rect>> areas,
                               const Step& step) {
    if (surface_ == nullptr) return {};
    if (!std::isfinite(scale) || scale <= 0.0) scale = 1.0;
    // A surface that holds no picture yet cannot keep anything outside the areas.
    if (!painted_) areas.reset();

    std::vector<PixelBox> boxes;
    PixelBox changed;
    if (areas) {
        for (const Rect& area : *areas) {
            const PixelBox box = pixels_of(area, scale, width_, height_);
            if (box.empty()) continue;
            boxes.push_back(box);
            changed = bounds_of(changed, box);
        }
        // Areas were given but none touches the surface, so nothing is drawn. Absent areas mean
        // the opposite, a full repaint.
        if (boxes.empty()) return {};
    } else {
        changed = PixelBox{0, 0, width_, height_};
    }

    {  // the context goes before the surface is flushed
        const ContextPtr owned(cairo_create(surface_.get()));
        cairo_t* cr = owned.get();
        if (areas) {
            // Whole device pixels, so the clip has no soft edge that would blend old and new.
            for (const PixelBox& box : boxes) cairo_rectangle(cr, box.x, box.y, box.width, box.height);
            cairo_clip(cr);
        }
        // The source operator replaces the old pixels instead of blending with them, and the alpha
        // of 1 makes the ground opaque whatever the background's own alpha. Drawing by the step
        // blends over it again.
        cairo_set_source_rgba(cr, background.r, background.g, background.b, 1.0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, scale, scale);
        // The step works in unscaled units, so the box is divided by the scale, then widened by
        // kReach on each side. What the step draws there is still cut to the boxes by the cairo
        // clip.
        const Rect clip = areas ? Rect{changed.x / scale - kReach, changed.y / scale - kReach,
                                       (changed.x + changed.width) / scale + kReach,
                                       (changed.y + changed.height) / scale + kReach}
                                : Rect{0.0, 0.0, width_ / scale, height_ / scale};
        // Destroyed before the context, which it needs to undo clips that are still open.
        CairoPainter painter(cr);
        step(painter, clip);
    }
    cairo_surface_flush(surface_.get());
    painted_ = true;
    return changed;
}

}  // namespace vask_ui::paint
