/*
 * Replaces real drawing with a log, so that widget code can run without a screen or fonts. Each
 * drawing or clipping call appends one entry to a list in call order, and a test then reads the
 * list or counts entries of a kind. Measuring goes through the fixed measurer and leaves no entry,
 * so results are the same on every machine.
 */
#pragma once

// A painter for tests: measures text as 7 pixels a character and 18 a line, and records every
// call so a test can check what was drawn where.

#include <string>
#include <vector>

#include "vask_ui/paint/painter.hpp"

namespace vask_ui::widget::testing {

struct DrawCall {
    std::string kind;  // fill_rect, stroke_rect, line, circle, text, image, icon, push_clip, pop_clip
    Rect rect{};
    std::string text;
    paint::Color color{};
};

class FixedMeasurer : public paint::TextMeasurer {
public:
    Size measure_text(std::string_view text, const paint::TextStyle&, std::optional<double> wrap) const override {
        // size() counts bytes, so a character that takes two bytes in UTF-8 measures 14.
        double width = 7.0 * static_cast<double>(text.size());
        double lines = 1.0;
        if (wrap && *wrap > 0.0 && width > *wrap) {
            // Adding wrap - 1 before the cut to a whole number rounds up: 20 bytes are 140 wide,
            // and at wrap 60 that gives 199 / 60, cut to 3 lines, so the answer is 60 by 54. Text
            // that fits exactly stays on one line, as does any text when wrap is absent or not
            // positive.
            lines = static_cast<double>(static_cast<long>((width + *wrap - 1.0) / *wrap));
            width = *wrap;
        }
        return Size{width, 18.0 * lines};
    }
};

class RecordingPainter : public paint::Painter {
public:
    std::vector<DrawCall> calls;

    Size measure_text(std::string_view text, const paint::TextStyle& style, std::optional<double> wrap) const override {
        return FixedMeasurer{}.measure_text(text, style, wrap);
    }
    void fill_rect(const Rect& rect, const paint::Color& color, double) override { calls.push_back({"fill_rect", rect, {}, color}); }
    void stroke_rect(const Rect& rect, const paint::Color& color, double, double) override {
        calls.push_back({"stroke_rect", rect, {}, color});
    }
    void line(Point from, Point to, const paint::Color& color, double) override {
        // The rectangle carries the two end points in drawing order and is not normalised, so a
        // line drawn leftwards has its first x greater than its second.
        calls.push_back({"line", Rect{from.x, from.y, to.x, to.y}, {}, color});
    }
    void fill_circle(Point centre, double radius, const paint::Color& color) override {
        calls.push_back({"circle", Rect{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius}, {}, color});
    }
    void text(const Rect& rect, std::string_view text, const paint::TextStyle& style, bool) override {
        calls.push_back({"text", rect, std::string(text), style.color});
    }
    void image(const Rect& dest, const std::uint8_t*, std::uint32_t, std::uint32_t) override { calls.push_back({"image", dest, {}, {}}); }
    void icon(const Rect& dest, std::string_view name, const paint::Color& color) override {
        calls.push_back({"icon", dest, std::string(name), color});
    }
    void push_clip(const Rect& rect) override { calls.push_back({"push_clip", rect, {}, {}}); }
    void pop_clip() override { calls.push_back({"pop_clip", {}, {}, {}}); }

    std::size_t count(const std::string& kind) const {
        std::size_t n = 0;
        // Kinds are compared as exact strings, so a misspelt kind counts 0 instead of failing.
        for (const DrawCall& call : calls) n += call.kind == kind ? 1 : 0;
        return n;
    }
};

}  // namespace vask_ui::widget::testing
