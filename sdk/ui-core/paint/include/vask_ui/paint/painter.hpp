#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vask_ui/geometry.hpp"
#include "vask_ui/paint/color.hpp"

namespace vask_ui::paint {

enum class FontWeight : std::uint8_t { Regular, Medium, Bold };
enum class TextAlign : std::uint8_t { Start, Center, End };

struct TextStyle {
    double size = 14.0;
    FontWeight weight = FontWeight::Regular;
    Color color{};
    TextAlign align = TextAlign::Start;
    bool operator==(const TextStyle&) const = default;
};

// Text measurement is needed during layout, before anything is drawn.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // With a wrap width the text breaks into lines no wider than it; without, one line per '\n'.
    virtual Size measure_text(std::string_view text, const TextStyle& style,
                              std::optional<double> wrap_width) const = 0;
};

// The drawing surface handed to widgets. Coordinates are window pixels.
class Painter : public TextMeasurer {
public:
    virtual void fill_rect(const Rect& rect, const Color& color, double radius = 0.0) = 0;
    virtual void stroke_rect(const Rect& rect, const Color& color, double line_width,
                             double radius = 0.0) = 0;
    virtual void line(Point from, Point to, const Color& color, double line_width) = 0;
    virtual void fill_circle(Point centre, double radius, const Color& color) = 0;
    // Text laid out in the rectangle's width (wrapping when wrap is set), top-aligned.
    virtual void text(const Rect& rect, std::string_view text, const TextStyle& style, bool wrap) = 0;
    // rgba holds width*height*4 bytes, row by row; scaled to fill dest.
    virtual void image(const Rect& dest, const std::uint8_t* rgba, std::uint32_t width,
                       std::uint32_t height) = 0;
    // The same for pixels that are shared and never change while they live (a page, a
    // preview), so a painter may keep what it made of them for later frames.
    virtual void shared_image(const Rect& dest, const std::shared_ptr<const std::vector<std::uint8_t>>& rgba,
                              std::uint32_t width, std::uint32_t height) {
        if (rgba) image(dest, rgba->data(), width, height);
    }
    // An icon of the desktop icon theme by its freedesktop name, tinted with the colour.
    virtual void icon(const Rect& dest, std::string_view name, const Color& color) = 0;
    virtual void push_clip(const Rect& rect) = 0;
    virtual void pop_clip() = 0;
};

}  // namespace vask_ui::paint
