#include "media/ocr/straighten.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "parallel.hpp"

namespace media::ocr {
namespace {

constexpr double degrees_to_radians = 0.017453292519943295;
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t u32_max = std::numeric_limits<std::uint32_t>::max();

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a > u64_max - b ? u64_max : a + b; }
std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > u64_max / a) return u64_max;
    return a * b;
}

// Halves away from zero, as std::round does.
long long round_half_away(double v) { return static_cast<long long>(std::round(v)); }

std::array<std::uint64_t, 256> histogram(const GrayImage& image) {
    std::array<std::uint64_t, 256> count{};
    for (std::uint8_t v : image.pixels) ++count[v];  // a pixel count never reaches 2^64
    return count;
}

}  // namespace

Size analysis_size(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t longer = std::max(width, height);
    if (longer <= analysis_longer_side) return {width, height};
    auto scaled = [longer](std::uint32_t side) {
        std::uint64_t product = static_cast<std::uint64_t>(side) * analysis_longer_side;
        if (product > u32_max) product = u32_max;
        return static_cast<std::uint32_t>(product / longer);
    };
    return {scaled(width), scaled(height)};
}

std::uint8_t otsu_threshold(const GrayImage& image) {
    const auto count = histogram(image);
    const std::uint64_t n = image.pixels.size();
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < 256; ++i) total = add_sat(total, mul_sat(i, count[i]));

    std::uint8_t threshold = 127;
    double best = 0;
    std::uint64_t w_b = 0;
    std::uint64_t s_b = 0;
    for (std::uint64_t t = 0; t < 256; ++t) {
        w_b = add_sat(w_b, count[t]);
        if (w_b == 0) continue;
        const std::uint64_t w_f = n - w_b;
        if (w_f == 0) continue;
        s_b = add_sat(s_b, mul_sat(t, count[t]));
        const double m_b = static_cast<double>(s_b) / static_cast<double>(w_b);
        const double m_f = static_cast<double>(total - s_b) / static_cast<double>(w_f);
        const double diff = m_b - m_f;
        const double between = static_cast<double>(w_b) * static_cast<double>(w_f) * (diff * diff);
        if (between > best) {
            best = between;
            threshold = static_cast<std::uint8_t>(t);
        }
    }
    return threshold;
}

std::uint64_t projection_score(const GrayImage& image, std::uint8_t threshold, double degrees) {
    const double s = std::sin(degrees * degrees_to_radians);
    const double c = std::cos(degrees * degrees_to_radians);
    const double w = image.width;
    const double h = image.height;
    const double cx = (w - 1) * 0.5;
    const double cy = (h - 1) * 0.5;
    const auto margin = static_cast<std::uint64_t>(std::ceil(std::abs(s) * w));
    const std::uint64_t offset = margin + 2;
    const std::uint64_t rows = image.height + 2 * offset;
    std::vector<std::uint32_t> counters(rows, 0);

    // The two products do not depend on each other, so they are computed once per column and
    // once per row; the sum is still formed as cy + s(x - cx) + c(y - cy), left to right, so
    // every row index comes out bit for bit as the one-pixel-at-a-time formula gives it.
    std::vector<double> across(image.width);
    for (std::uint32_t x = 0; x < image.width; ++x) across[x] = s * (static_cast<double>(x) - cx);
    const auto signed_offset = static_cast<long long>(offset);
    const auto signed_rows = static_cast<long long>(rows);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const double down = c * (static_cast<double>(y) - cy);
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (row[x] > threshold) continue;
            const double r = cy + across[x] + down;
            const long long i = round_half_away(r) + signed_offset;
            if (i < 0 || i >= signed_rows) continue;
            std::uint32_t& counter = counters[static_cast<std::size_t>(i)];
            if (counter != u32_max) ++counter;
        }
    }
    std::uint64_t score = 0;
    for (std::uint32_t v : counters) score = add_sat(score, static_cast<std::uint64_t>(v) * v);
    return score;
}

std::optional<double> estimate_skew(const GrayImage& image) {
    if (image.width < 32 || image.height < 32) return std::nullopt;
    const GrayImage copy = analysis_copy(image);
    const std::uint64_t n = copy.pixels.size();
    const std::uint8_t threshold = otsu_threshold(copy);

    std::uint64_t dark = 0;
    for (std::uint8_t v : copy.pixels) dark += v <= threshold ? 1 : 0;
    if (dark < n / 1000 || dark > mul_sat(n, 2) / 5) return std::nullopt;

    // Every angle's score is independent of the others, so they are computed side by side and
    // then compared from -5 to +5 degrees; the zero angle (k = 0) is the unturned score, and
    // only a strictly better score replaces the best, so ties keep the earlier angle.
    std::array<std::uint64_t, 21> scores{};
    detail::parallel_for(scores.size(), 8, [&](std::size_t k) {
        scores[k] = projection_score(copy, threshold, (static_cast<int>(k) - 10) * 0.5);
    });
    const std::uint64_t s0 = scores[10];
    std::uint64_t best_score = s0;
    double best_angle = 0;
    for (int k = -10; k <= 10; ++k) {
        const std::uint64_t score = scores[static_cast<std::size_t>(k + 10)];
        if (score > best_score) {
            best_score = score;
            best_angle = k * 0.5;
        }
    }
    if (std::abs(best_angle) < 0.4) return std::nullopt;
    if (best_score <= mul_sat(s0, 108) / 100) return std::nullopt;
    return best_angle;
}

namespace {

// Nearest integer, halves away from zero, for a value known to be at least 0; the same answer
// as std::round without the library call (v - trunc(v) is exact below 2^52; values here stay below 256).
inline double round_non_negative(double v) {
    const double whole = static_cast<double>(static_cast<std::int64_t>(v));
    return v - whole >= 0.5 ? whole + 1 : whole;
}

inline std::uint8_t to_grey(double value) {
    if (!(value > 0)) return 0;
    const double rounded = round_non_negative(value);
    return rounded >= 255 ? 255 : static_cast<std::uint8_t>(rounded);
}

inline double blend(const std::uint8_t* p00, const std::uint8_t* p01, std::size_t dx1, double fx, double fy) {
    const double top = (1 - fx) * p00[0] + fx * p00[dx1];
    const double bottom = (1 - fx) * p01[0] + fx * p01[dx1];
    return (1 - fy) * top + fy * bottom;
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
    const double w = source.width;
    const double h = source.height;
    const std::size_t stride = source.width;
    // The products per column and per row are the same numbers the per-pixel formula makes;
    // only the sums are formed per pixel, left to right as in cx + c dx + s dy.
    std::vector<double> c_dx(source.width), s_dx(source.width);
    for (std::uint32_t x = 0; x < source.width; ++x) {
        const double dx = static_cast<double>(x) - cx;
        c_dx[x] = cos_a * dx;
        s_dx[x] = sin_a * dx;
    }
    // Everything the loop reads is copied into locals first: the byte stores could alias any
    // memory, so values read through the captures would be fetched again for every pixel.
    const std::uint8_t* const src = source.pixels.data();
    std::uint8_t* const dst_base = out.pixels.data();
    const double* const c_dx_row = c_dx.data();
    const double* const s_dx_row = s_dx.data();
    detail::parallel_for(source.height, 64, [&source, src, dst_base, c_dx_row, s_dx_row, stride, cx, cy, w, h,
                                             cos_a, sin_a](std::size_t row) {
        const std::uint32_t width = source.width;
        const double last_x = w - 1;
        const double last_y = h - 1;
        const double dy = static_cast<double>(row) - cy;
        const double s_dy = sin_a * dy;
        const double c_dy = cos_a * dy;
        std::uint8_t* const dst = dst_base + row * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            const double sx = cx + c_dx_row[x] + s_dy;
            const double sy = cy - s_dx_row[x] + c_dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                dst[x] = 255;  // white paper fills the corners
            } else if (sx < last_x && sy < last_y) {
                // Inside: both neighbours exist, so the clamps of sample_bilinear change nothing.
                const auto x0 = static_cast<std::uint32_t>(static_cast<std::int32_t>(sx));
                const auto y0 = static_cast<std::uint32_t>(static_cast<std::int32_t>(sy));
                const std::uint8_t* p00 = src + y0 * stride + x0;
                dst[x] = to_grey(blend(p00, p00 + stride, 1, sx - x0, sy - y0));
            } else {
                dst[x] = sample_bilinear(source, sx, sy);
            }
        }
    });
    return out;
}

}  // namespace media::ocr
