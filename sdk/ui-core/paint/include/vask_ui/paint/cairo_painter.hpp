#pragma once

// The painter and text measurer of the window: Cairo draws, Pango lays out text, the desktop
// icon theme supplies icons. Measuring and drawing share one layout routine, so a widget laid
// out with the measurer gets exactly the text extents that the painter draws.

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vask_ui/paint/painter.hpp"

namespace vask_ui::paint {

// Measures with the same kept layouts that the painter draws, so a measured text costs
// nothing the second time.
class PangoMeasurer : public TextMeasurer {
public:
    Size measure_text(std::string_view text, const TextStyle& style, std::optional<double> wrap_width) const override;
};

// Draws on a borrowed Cairo context; clips pushed and not popped are undone when it goes.
class CairoPainter : public Painter {
public:
    explicit CairoPainter(cairo_t* cr);
    ~CairoPainter() override;
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;

    Size measure_text(std::string_view text, const TextStyle& style, std::optional<double> wrap_width) const override;
    void fill_rect(const Rect& rect, const Color& color, double radius = 0.0) override;
    void stroke_rect(const Rect& rect, const Color& color, double line_width, double radius = 0.0) override;
    void line(Point from, Point to, const Color& color, double line_width) override;
    void fill_circle(Point centre, double radius, const Color& color) override;
    void text(const Rect& rect, std::string_view text, const TextStyle& style, bool wrap) override;
    // The caller vouches for width*height*4 bytes; the span form checks the length itself.
    void image(const Rect& dest, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) override;
    void image(const Rect& dest, std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);
    // Keeps the picture scaled to its size in device pixels, for as long as the pixels live. A
    // large picture is made by a background worker; until then its place shows the same pixels'
    // picture at another size, or a placeholder.
    void shared_image(const Rect& dest, const std::shared_ptr<const std::vector<std::uint8_t>>& rgba,
                      std::uint32_t width, std::uint32_t height) override;
    void icon(const Rect& dest, std::string_view name, const Color& color) override;
    void push_clip(const Rect& rect) override;
    void pop_clip() override;

private:
    cairo_t* cr_;
    int clip_depth_ = 0;
};

// Grows each time a picture that shared_image left to the background worker is ready. The
// worker also wakes the loop, which paints again when it sees this change, so the picture
// replaces its placeholder at once.
std::uint64_t background_pictures_ready();

}  // namespace vask_ui::paint
