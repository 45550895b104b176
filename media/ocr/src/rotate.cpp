// Turning a grayscale page about a point with bilinear sampling.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/ocr/straighten.hpp"
#include "parallel.hpp"
#include "uniform_tiles.hpp"

namespace media::ocr {
namespace {

// Nearest integer, halves away from zero, of a grey value in [0, 255]; the same answer as
// std::round, written without a branch or a library call so that it vectorises (v - trunc(v)
// is exact).
inline std::uint8_t round_grey(double v) {
    const double whole = static_cast<double>(static_cast<std::int32_t>(v));
    const double rounded = whole + (v - whole >= 0.5 ? 1.0 : 0.0);
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(rounded));
}

struct Turn {
    const std::uint8_t* src;
    std::size_t stride;
    const detail::UniformTiles* tiles;
    const double* c_dx;  // cos * (x - cx), per destination column
    const double* s_dx;  // sin * (x - cx)
    double cx, cy, w, h;
};

// The source point of destination column x in a row whose own products are s_dy and c_dy; the
// sums are formed left to right as in cx + c dx + s dy, so every point is the per-pixel formula's.
struct RowTerms {
    double s_dy, c_dy;
};
inline double source_x(const Turn& t, const RowTerms& r, std::uint32_t x) { return t.cx + t.c_dx[x] + r.s_dy; }
inline double source_y(const Turn& t, const RowTerms& r, std::uint32_t x) { return t.cy - t.s_dx[x] + r.c_dy; }

// Columns [begin, end) whose source point has all four neighbours on the page: no clamping,
// no corner, no branch. The work runs in pieces of a hundred-odd columns. A piece whose source
// points all fall among pixels of one value (blank paper, mostly) is that value throughout:
// the blend of four equal neighbours rounds back to them, whatever the weights. Any other
// piece goes in three passes: the source points and weights, then the four neighbours, then
// the blend. The first and last vectorise; only the second, which reads scattered bytes, goes
// one pixel at a time.
void turn_inside(const Turn& t, const RowTerms& r, std::uint8_t* __restrict dst, std::uint32_t begin,
                 std::uint32_t end) {
    constexpr std::uint32_t piece = 128;
    alignas(16) double fx[piece], fy[piece];
    alignas(16) std::int32_t ix[piece], iy[piece];
    alignas(16) std::int32_t p00[piece], p01[piece], p10[piece], p11[piece];
    const std::uint8_t* __restrict src = t.src;
    const std::size_t stride = t.stride;
    const double cx = t.cx, cy = t.cy, s_dy = r.s_dy, c_dy = r.c_dy;
    for (std::uint32_t start = begin; start < end; start += piece) {
        const std::uint32_t n = std::min(piece, end - start);
        // sx and sy run one way along the row, so the piece's first and last columns bound
        // every neighbour that any of its columns reads.
        const auto x_a = static_cast<std::int32_t>(source_x(t, r, start));
        const auto x_b = static_cast<std::int32_t>(source_x(t, r, start + n - 1));
        const auto y_a = static_cast<std::int32_t>(source_y(t, r, start));
        const auto y_b = static_cast<std::int32_t>(source_y(t, r, start + n - 1));
        const auto same = t.tiles->region(static_cast<std::uint32_t>(std::min(x_a, x_b)),
                                          static_cast<std::uint32_t>(std::max(x_a, x_b) + 1),
                                          static_cast<std::uint32_t>(std::min(y_a, y_b)),
                                          static_cast<std::uint32_t>(std::max(y_a, y_b) + 1));
        if (same) {
            std::fill(dst + start, dst + start + n, *same);
            continue;
        }
        const double* __restrict c_dx = t.c_dx + start;
        const double* __restrict s_dx = t.s_dx + start;
        for (std::uint32_t i = 0; i < n; ++i) {
            const double sx = cx + c_dx[i] + s_dy;
            const double sy = cy - s_dx[i] + c_dy;
            ix[i] = static_cast<std::int32_t>(sx);
            iy[i] = static_cast<std::int32_t>(sy);
            fx[i] = sx - ix[i];
            fy[i] = sy - iy[i];
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t* p = src + static_cast<std::size_t>(iy[i]) * stride + static_cast<std::size_t>(ix[i]);
            p00[i] = p[0];
            p01[i] = p[1];
            p10[i] = p[stride];
            p11[i] = p[stride + 1];
        }
        std::uint8_t* __restrict out = dst + start;
        for (std::uint32_t i = 0; i < n; ++i) {
            const double top = (1 - fx[i]) * p00[i] + fx[i] * p01[i];
            const double bottom = (1 - fx[i]) * p10[i] + fx[i] * p11[i];
            // Every weight lies in [0, 1], so the blend lies in [0, 255] and needs no clamp.
            out[i] = round_grey((1 - fy[i]) * top + fy[i] * bottom);
        }
    }
}

// Each of these holds on one run of columns: sx and sy each change one way along a row (a
// constant plus a fixed factor times x - cx, every step rounded the same monotone way).
enum class Test { SxNotBelowZero, SyNotBelowZero, SxBelowWidth, SyBelowHeight, SxBelowLastColumn, SyBelowLastRow };

bool holds(const Turn& t, const RowTerms& r, Test test, std::uint32_t x) {
    switch (test) {
        case Test::SxNotBelowZero: return !(source_x(t, r, x) < 0);
        case Test::SyNotBelowZero: return !(source_y(t, r, x) < 0);
        case Test::SxBelowWidth: return !(source_x(t, r, x) >= t.w);
        case Test::SyBelowHeight: return !(source_y(t, r, x) >= t.h);
        case Test::SxBelowLastColumn: return source_x(t, r, x) < t.w - 1;
        case Test::SyBelowLastRow: return source_y(t, r, x) < t.h - 1;
    }
    return false;
}

struct Span {
    std::uint32_t begin = 0, end = 0;
    bool empty() const { return begin >= end; }
};

// Narrows `span` to the columns where `test` holds, by bisection on its one change of value.
void narrow(const Turn& t, const RowTerms& r, Test test, Span& span) {
    if (span.empty()) return;
    const bool first = holds(t, r, test, span.begin);
    const bool last = holds(t, r, test, span.end - 1);
    if (first && last) return;
    if (!first && !last) {
        span.end = span.begin;
        return;
    }
    // The first column in [lo, hi] whose value differs from the first one's.
    std::uint32_t lo = span.begin + 1, hi = span.end - 1;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (holds(t, r, test, mid) != first) hi = mid;
        else lo = mid + 1;
    }
    if (first) span.end = lo;
    else span.begin = lo;
}

// Inputs for which sx and sy stay finite and so run one way along each row.
bool well_behaved(double cx, double cy, double cos_a, double sin_a) {
    constexpr double coordinate_limit = 4294967296.0;
    return std::abs(cos_a) <= 2 && std::abs(sin_a) <= 2 && std::abs(cx) <= coordinate_limit &&
           std::abs(cy) <= coordinate_limit;
}

}  // namespace

std::uint8_t sample_bilinear(const GrayImage& image, double x, double y) {
    auto clamp_index = [](double v, std::uint32_t size) -> std::uint32_t {
        const double f = std::floor(v);
        if (!(f > 0)) return 0;  // also NaN
        const double last = static_cast<double>(size - 1);
        return f >= last ? size - 1 : static_cast<std::uint32_t>(f);
    };
    const std::uint32_t x0 = clamp_index(x, image.width);
    const std::uint32_t y0 = clamp_index(y, image.height);
    const std::uint32_t x1 = std::min(x0 + 1, image.width - 1);
    const std::uint32_t y1 = std::min(y0 + 1, image.height - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const double top = (1 - fx) * image.at(x0, y0) + fx * image.at(x1, y0);
    const double bottom = (1 - fx) * image.at(x0, y1) + fx * image.at(x1, y1);
    const double value = (1 - fy) * top + fy * bottom;
    const double rounded = std::round(value);
    if (!(rounded > 0)) return 0;
    return rounded >= 255 ? 255 : static_cast<std::uint8_t>(rounded);
}

GrayImage rotate_about_centre(const GrayImage& source, double cx, double cy, double cos_a, double sin_a) {
    GrayImage out;
    out.width = source.width;
    out.height = source.height;
    out.pixels.resize(source.pixels.size());
    if (source.pixels.empty()) return out;
    const std::uint32_t width = source.width;
    // The products per column are the same numbers the per-pixel formula makes.
    std::vector<double> c_dx(width), s_dx(width);
    for (std::uint32_t x = 0; x < width; ++x) {
        const double dx = static_cast<double>(x) - cx;
        c_dx[x] = cos_a * dx;
        s_dx[x] = sin_a * dx;
    }
    const bool spans = well_behaved(cx, cy, cos_a, sin_a);
    std::optional<detail::UniformTiles> tiles;
    if (spans) tiles.emplace(source);
    const Turn turn{source.pixels.data(), width, tiles ? &*tiles : nullptr, c_dx.data(), s_dx.data(), cx, cy,
                    static_cast<double>(source.width), static_cast<double>(source.height)};
    std::uint8_t* const dst_base = out.pixels.data();
    detail::parallel_for(source.height, 64, [&source, &turn, dst_base, width, spans, cos_a, sin_a](std::size_t row) {
        const double dy = static_cast<double>(row) - turn.cy;
        const RowTerms terms{sin_a * dy, cos_a * dy};
        std::uint8_t* const dst = dst_base + row * width;
        // Where the source point falls outside the page the pixel is white paper; where it falls
        // on the last row or column, sample_bilinear's clamps pick the edge pixels.
        Span covered{0, width};
        if (spans) {
            for (Test test : {Test::SxNotBelowZero, Test::SyNotBelowZero, Test::SxBelowWidth, Test::SyBelowHeight}) {
                narrow(turn, terms, test, covered);
            }
        }
        Span inside = covered;
        if (spans) {
            narrow(turn, terms, Test::SxBelowLastColumn, inside);
            narrow(turn, terms, Test::SyBelowLastRow, inside);
        } else {
            inside = {};
        }
        auto clamped = [&](std::uint32_t begin, std::uint32_t end) {
            for (std::uint32_t x = begin; x < end; ++x) {
                const double sx = source_x(turn, terms, x);
                const double sy = source_y(turn, terms, x);
                const bool outside = sx < 0 || sy < 0 || sx >= turn.w || sy >= turn.h;
                dst[x] = outside ? 255 : sample_bilinear(source, sx, sy);
            }
        };
        std::fill(dst, dst + covered.begin, std::uint8_t{255});
        if (inside.empty()) {
            clamped(covered.begin, covered.end);
        } else {
            clamped(covered.begin, inside.begin);
            turn_inside(turn, terms, dst, inside.begin, inside.end);
            clamped(inside.end, covered.end);
        }
        std::fill(dst + std::max(covered.begin, covered.end), dst + width, std::uint8_t{255});
    });
    return out;
}

}  // namespace media::ocr
