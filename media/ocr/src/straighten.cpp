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

namespace {

// The pixels a projection counts (value at most the threshold), row by row: every angle counts
// the same ones, and on a page of text they are a few in a hundred.
struct DarkPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> columns;   // the dark pixels' columns, row after row
    std::vector<std::size_t> row_starts;  // where each row's columns begin; one more at the end
};

DarkPixels dark_pixels(const GrayImage& image, std::uint8_t threshold) {
    DarkPixels dark;
    dark.width = image.width;
    dark.height = image.height;
    dark.row_starts.reserve(static_cast<std::size_t>(image.height) + 1);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        dark.row_starts.push_back(dark.columns.size());
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (row[x] <= threshold) dark.columns.push_back(x);
        }
    }
    dark.row_starts.push_back(dark.columns.size());
    return dark;
}

std::uint64_t score_of(const DarkPixels& dark, double degrees) {
    const double s = std::sin(degrees * degrees_to_radians);
    const double c = std::cos(degrees * degrees_to_radians);
    const double w = dark.width;
    const double h = dark.height;
    const double cx = (w - 1) * 0.5;
    const double cy = (h - 1) * 0.5;
    const auto margin = static_cast<std::uint64_t>(std::ceil(std::abs(s) * w));
    const std::uint64_t offset = margin + 2;
    const std::uint64_t rows = dark.height + 2 * offset;
    std::vector<std::uint32_t> counters(rows, 0);

    // The two products do not depend on each other, so they are computed once per column and
    // once per row; the sum is still formed as cy + s(x - cx) + c(y - cy), left to right, so
    // every row index comes out bit for bit as the one-pixel-at-a-time formula gives it.
    std::vector<double> across(dark.width);
    for (std::uint32_t x = 0; x < dark.width; ++x) across[x] = s * (static_cast<double>(x) - cx);
    const auto signed_offset = static_cast<long long>(offset);
    const auto signed_rows = static_cast<long long>(rows);
    for (std::uint32_t y = 0; y < dark.height; ++y) {
        const double down = c * (static_cast<double>(y) - cy);
        for (std::size_t k = dark.row_starts[y]; k < dark.row_starts[y + 1]; ++k) {
            const double r = cy + across[dark.columns[k]] + down;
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

}  // namespace

std::uint64_t projection_score(const GrayImage& image, std::uint8_t threshold, double degrees) {
    return score_of(dark_pixels(image, threshold), degrees);
}

std::optional<double> estimate_skew(const GrayImage& image) {
    if (image.width < 32 || image.height < 32) return std::nullopt;
    const GrayImage copy = analysis_copy(image);
    const std::uint64_t n = copy.pixels.size();
    const std::uint8_t threshold = otsu_threshold(copy);

    const DarkPixels dark = dark_pixels(copy, threshold);
    const std::uint64_t d = dark.columns.size();
    if (d < n / 1000 || d > mul_sat(n, 2) / 5) return std::nullopt;

    // Every angle's score is independent of the others, so they are computed side by side and
    // then compared from -5 to +5 degrees; the zero angle (k = 0) is the unturned score, and
    // only a strictly better score replaces the best, so ties keep the earlier angle.
    std::array<std::uint64_t, 21> scores{};
    detail::parallel_for(scores.size(), 8, [&](std::size_t k) {
        scores[k] = score_of(dark, (static_cast<int>(k) - 10) * 0.5);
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

}  // namespace media::ocr
