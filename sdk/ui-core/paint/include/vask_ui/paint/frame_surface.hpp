#pragma once

// The window's picture in device pixels. A frame repaints either all of it or only some areas;
// everything outside the areas keeps the pixels of earlier frames, so an area must be repainted
// exactly as a whole frame would paint it there: it is cleared to the background and the whole
// tree is drawn again, clipped to the area.

#include <cairo.h>

#include <functional>
#include <optional>
#include <span>

#include "vask_ui/geometry.hpp"
#include "vask_ui/paint/cairo_owners.hpp"
#include "vask_ui/paint/cairo_painter.hpp"
#include "vask_ui/paint/color.hpp"

namespace vask_ui::paint {

// A pixel rectangle of the surface: left, top, width, height.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelBox&) const = default;
};

class FrameSurface {
public:
    // Widgets whose rectangle lies this close to a repainted area draw too, so what they paint
    // a little outside their rectangle (a focus ring, an edge's antialiasing) is not lost.
    static constexpr double kReach = 8.0;

    FrameSurface() = default;
    FrameSurface(const FrameSurface&) = delete;
    FrameSurface& operator=(const FrameSurface&) = delete;

    // Makes the surface this many device pixels; false when it cannot. A new surface holds no
    // picture, so the next frame must be whole.
    bool resize(int width, int height);
    bool holds_picture() const { return surface_ != nullptr && painted_; }

    // Paints a frame: the areas (in layout units; all of the surface when absent) cleared to the
    // background, then the step with a painter in layout units and the clip that widgets test
    // themselves against. Gives the device pixels that changed.
    using Step = std::function<void(CairoPainter& painter, const Rect& clip)>;
    PixelBox repaint(const Color& background, double scale, std::optional<std::span<const Rect>> areas, const Step& step);

    cairo_surface_t* surface() const { return surface_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    SurfacePtr surface_;
    int width_ = 0;
    int height_ = 0;
    bool painted_ = false;
};

}  // namespace vask_ui::paint
