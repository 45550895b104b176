#pragma once

#include <cstdint>

namespace vask_ui {

// Left and top edges lie inside, right and bottom edges outside.
struct Rect {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;

    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    // A NaN coordinate fails every comparison, so it never lies inside.
    bool contains(double x, double y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    double width = 0.0;
    double height = 0.0;
    bool operator==(const Size&) const = default;
};

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

// Of two deadlines the earlier has fewer seconds (signed), or equal seconds and fewer nanoseconds.
struct Deadline {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;

    bool is_earlier_than(const Deadline& other) const {
        return seconds < other.seconds || (seconds == other.seconds && nanos < other.nanos);
    }
    bool operator==(const Deadline&) const = default;
};

}  // namespace vask_ui
