/*
 * Turns a widget's layout record into a concrete size and holds the small measuring helpers used
 * along the way. preferred_size narrows the offered space by the record's own sizes, asks its
 * content callback, and lets apply_limits override and clamp the answer. Beside that path stand a
 * text measurer with a built-in estimate, a pointer position lookup for events and a pixel buffer
 * size check.
 */
#include "vask_ui/widget/layout.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vask_ui::widget::layout {

// kUnbounded itself counts as not finite, so an axis offered without a limit takes the caller's
// fallback.
bool is_finite(double value) { return std::isfinite(value) && value < kUnbounded; }

bool is_all_zeros(const Rect& rect) { return rect.x0 == 0.0 && rect.y0 == 0.0 && rect.x1 == 0.0 && rect.y1 == 0.0; }

Rect inset(const Rect& rect, double amount) {
    Rect inner{rect.x0 + amount, rect.y0 + amount, rect.x1 - amount, rect.y1 - amount};
    // An amount above half a side would turn the rectangle inside out, so it collapses to zero
    // size: 0 to 10 inset by 6 gives 6 to 4, then 6 to 6.
    if (inner.x1 < inner.x0) inner.x1 = inner.x0;
    if (inner.y1 < inner.y0) inner.y1 = inner.y0;
    return inner;
}

LayoutContext offer(const LayoutContext& context, double width, double height) {
    LayoutContext offered = context;
    offered.available = Size{std::max(0.0, width), std::max(0.0, height)};
    return offered;
}

namespace {

double sane(double value) { return std::isfinite(value) ? std::max(0.0, value) : 0.0; }

double clamp_between(double value, std::optional<double> low, std::optional<double> high) {
    // The minimum is applied last and wins a conflict: 40 with low 50 and high 30 becomes 30, then
    // 50.
    if (high && value > *high) value = *high;
    if (low && value < *low) value = *low;
    return value;
}

}  // namespace

Size apply_limits(const LayoutRecord& record, Size content) {
    Size size{sane(content.width), sane(content.height)};
    // A fixed size replaces the measured one, yet the minimum and maximum below still bind it.
    if (record.width) size.width = sane(*record.width);
    if (record.height) size.height = sane(*record.height);
    size.width = clamp_between(size.width, record.min_width, record.max_width);
    size.height = clamp_between(size.height, record.min_height, record.max_height);
    return size;
}

LayoutRecord measured_by(const Widget& widget) {
    LayoutRecord record;
    // The callback keeps a reference, so the widget must outlive the record.
    record.content = [&widget](const LayoutContext& context) { return widget.measure(context); };
    return record;
}

LayoutRecord full_width(double height, double unbounded_width) {
    LayoutRecord record;
    record.height = height;
    record.content = [height, unbounded_width](const LayoutContext& context) {
        return Size{is_finite(context.available.width) ? context.available.width : unbounded_width, height};
    };
    return record;
}

Size preferred_size(const Widget& widget, const LayoutContext& context) {
    LayoutRecord record = widget.build_layout();
    double width = context.available.width;
    if (record.width) width = *record.width;
    // Content is measured at the width it will really get, so that wrapped text reports the
    // matching height.
    if (record.max_width) width = std::min(width, *record.max_width);
    double height = context.available.height;
    if (record.height) height = *record.height;
    Size content = record.content ? record.content(offer(context, width, height)) : Size{};
    return apply_limits(record, content);
}

Size text_size(const LayoutContext& context, std::string_view text, const paint::TextStyle& style,
               std::optional<double> wrap_width) {
    if (wrap_width && !is_finite(*wrap_width)) wrap_width.reset();
    if (context.text != nullptr) {
        Size measured = context.text->measure_text(text, style, wrap_width);
        return Size{sane(measured.width), sane(measured.height)};
    }
    // Without a text measurer the size is estimated: "abcd" at size 10 is 4 x 5.5 = 22 wide and 13
    // high.
    const double advance = style.size * 0.55;
    const double line_height = style.size * 1.3;
    double widest = 0.0;
    double lines = 0.0;
    std::size_t start = 0;
    // The comparison includes the end, so empty text counts as one line and "a\n" as two.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        double width = static_cast<double>(end - start) * advance;
        double pieces = 1.0;
        if (wrap_width && *wrap_width > 0.0 && width > *wrap_width) {
            // Wrapping is estimated by width alone, not at words: 22 wide in 10 makes 3 lines,
            // each taken as 10.
            pieces = std::ceil(width / *wrap_width);
            width = *wrap_width;
        }
        widest = std::max(widest, width);
        lines += pieces;
        start = end + 1;
    }
    return Size{widest, lines * line_height};
}

std::optional<Point> pointer_of(const event::Event& event) {
    if (const auto* move = std::get_if<event::PointerMove>(&event)) return Point{move->x, move->y};
    if (const auto* down = std::get_if<event::PointerDown>(&event)) return Point{down->x, down->y};
    if (const auto* up = std::get_if<event::PointerUp>(&event)) return Point{up->x, up->y};
    if (const auto* scroll = std::get_if<event::Scroll>(&event)) return Point{scroll->x, scroll->y};
    return std::nullopt;
}

bool rgba_fits(std::size_t byte_count, std::uint32_t width, std::uint32_t height) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;  // fits: 32 x 32 bits
    // Dividing the limit by four tests for overflow before the multiplication below could wrap
    // round.
    if (pixels > UINT64_MAX / 4) return false;
    return static_cast<std::uint64_t>(byte_count) == pixels * 4;
}

}  // namespace vask_ui::widget::layout
