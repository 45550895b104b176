/*
 * Tests the parts of straightening one by one, then the turn as a whole. A page is reduced to its
 * analysis size, split into ink and paper by a threshold, and scored by how its ink gathers in
 * rows; estimate_skew returns the turn that levels it, or nothing. rotate_about_centre carries out
 * such a turn with sample_bilinear as its interpolation. The second half compares that rotation
 * with a plain version of the same formula, over sizes, pivots and contents chosen to reach its
 * edges. Results are compared exactly, so a change that shifts one pixel by one level fails.
 */
#include "media/ocr/straighten.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pagewell/testing/case_name.hpp"
#include "test_pages.hpp"

namespace media::ocr {
namespace {

TEST(AnalysisSize, ReducesOnlyPagesLongerThan1200) {
    struct Case {
        std::uint32_t w, h;
        Size expected;
    };
    const std::vector<Case> cases = {{2550, 3300, {927, 1200}}, {4961, 7016, {848, 1200}},
                                     {1200, 800, {1200, 800}},  {1201, 10, {1200, 9}},
                                     {10, 1201, {9, 1200}},     {10000, 1, {1200, 0}}};
    for (const auto& c : cases) EXPECT_EQ(analysis_size(c.w, c.h), c.expected) << c.w << "x" << c.h;
    EXPECT_EQ(analysis_copy(GrayImage(2550, 3300)).width, 927u);
    EXPECT_EQ(analysis_copy(GrayImage(2550, 3300)).height, 1200u);
}

TEST(OtsuThreshold, SplitsInkFromPaperAndKeeps127WithoutASplit) {
    EXPECT_EQ(otsu_threshold(GrayImage(50, 50, 255)), 127);
    EXPECT_EQ(otsu_threshold(GrayImage(50, 50, 3)), 127);
    GrayImage two(100, 1, 240);
    for (std::uint32_t x = 0; x < 10; ++x) two.at(x, 0) = 30;
    // With 10 pixels at 30 and 90 at 240, every threshold from 30 to 239 splits the page the same
    // way. Taking the first gives 30, which means that a pixel equal to the threshold counts as
    // ink.
    EXPECT_EQ(otsu_threshold(two), 30) << "the first of equal maxima wins";
}

TEST(EstimateSkew, BlankAndTinyPagesAreNotTurned) {
    EXPECT_EQ(estimate_skew(GrayImage(800, 600, 255)), std::nullopt);
    // Its lines are tilted by 3 degrees, so the missing result comes from the width of 31 and not
    // from a level page.
    EXPECT_EQ(estimate_skew(testing::synthetic_lines(31, 400, 3)), std::nullopt);
    GrayImage dark(300, 300, 0);
    EXPECT_EQ(estimate_skew(dark), std::nullopt) << "all ink";
}

TEST(EstimateSkew, FindsTheTiltWithinTheSearchStep) {
    struct Case {
        double tilt;                    // lines fall to the right by this many degrees
        std::optional<double> expected;
    };
    // The results are turns, opposite in sign to the tilt. A tilt of 1.2 lands on the nearest
    // step, 1.0, and tilts of 8 and -6 stop at the end of the search, five degrees either way.
    const std::vector<Case> cases = {{0.0, std::nullopt}, {2.0, -2.0}, {-3.0, 3.0},  {4.5, -4.5},
                                     {1.2, -1.0},         {8.0, -5.0}, {-6.0, 5.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(estimate_skew(testing::synthetic_lines(900, 700, c.tilt)), c.expected) << c.tilt;
    }
    // A page larger than the analysis size is estimated on its reduced copy.
    EXPECT_EQ(estimate_skew(testing::synthetic_lines(2400, 1800, 2.5)), -2.5);
}

// Three one-pixel lines across a tiny page, falling to the right by `degrees`.
GrayImage tiny_lines(std::uint32_t width, double degrees) {
    // Lines turn about the middle of the width. At 32 pixels and 3 degrees the shift is -0.84 at
    // the left edge and +0.79 at the right, so the line around row 6 runs from row 5 to row 7:
    // just enough to show a tilt.
    GrayImage image(width, 32, 255);
    const double slope = std::tan(degrees * M_PI / 180.0);
    for (std::uint32_t y0 : {6u, 16u, 26u}) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const long y = std::lround(y0 + slope * (x - width / 2.0));
            // `y` is signed, so a line that leaves the page at the top is skipped instead of
            // wrapping to a huge row number.
            if (y >= 0 && y < 32) image.at(x, static_cast<std::uint32_t>(y)) = 0;
        }
    }
    return image;
}

TEST(EstimateSkew, ThirtyTwoPixelsIsTheSmallestPageAnalysed) {
    EXPECT_EQ(estimate_skew(tiny_lines(32, 3.0)), -3.0);
    EXPECT_EQ(estimate_skew(tiny_lines(32, -4.0)), 4.0);
    EXPECT_EQ(estimate_skew(tiny_lines(31, 3.0)), std::nullopt);
    EXPECT_EQ(estimate_skew(tiny_lines(31, -4.0)), std::nullopt);
}

TEST(ProjectionScore, LevelRowsScoreHigherThanTurnedOnes) {
    GrayImage lines(200, 100, 255);
    for (std::uint32_t x = 0; x < 200; ++x) lines.at(x, 30) = 0;
    // One row holds 200 dark pixels and scores 200 squared. Squaring rewards ink gathered in few
    // rows: the same pixels spread evenly over two rows would give 2 x 100 squared, half as much.
    EXPECT_EQ(projection_score(lines, 127, 0), 200u * 200u);
    EXPECT_LT(projection_score(lines, 127, 3), projection_score(lines, 127, 0));
    EXPECT_EQ(projection_score(lines, 127, 0), projection_score(lines, 127, -0.0));
    // White is 255 and lies above even a threshold of 254, so the page has no ink to score.
    EXPECT_EQ(projection_score(GrayImage(200, 100, 255), 254, 5), 0u);
}

TEST(RotateAboutCentre, KeepsTheSizeFillsCornersWhiteAndTurnsClockwise) {
    GrayImage src(101, 61, 0);
    // An all-black page makes the fill visible: any white in the result comes from outside the
    // source. The pivot is the middle pixel, which stays where it is.
    const double cx = 50, cy = 30;
    const double a = 10 * 0.017453292519943295;
    GrayImage out = rotate_about_centre(src, cx, cy, std::cos(a), std::sin(a));
    EXPECT_EQ(out.width, 101u);
    EXPECT_EQ(out.height, 61u);
    EXPECT_EQ(out.at(0, 0), 255);
    EXPECT_EQ(out.at(100, 60), 255);
    EXPECT_EQ(out.at(50, 30), 0);

    // One dark pixel right of the centre moves down when turned by a positive angle.
    GrayImage dot(101, 101, 255);
    // The dot lies 40 pixels right of the pivot. Rows count downward, so a positive quarter turn
    // takes it 40 pixels below, to (50, 90).
    dot.at(90, 50) = 0;
    const double q = 90 * 0.017453292519943295;
    GrayImage turned = rotate_about_centre(dot, 50, 50, std::cos(q), std::sin(q));
    EXPECT_EQ(turned.at(50, 90), 0);
    EXPECT_EQ(turned.at(90, 50), 255);

    // The identity turn gives the source back.
    GrayImage page = testing::synthetic_lines(300, 200, 2);
    // The centre of a 300 x 200 page is at (149.5, 99.5), between pixels. Each pixel must still
    // map onto itself without any blending.
    EXPECT_EQ(rotate_about_centre(page, 149.5, 99.5, 1.0, 0.0), page);
}

TEST(SampleBilinear, InterpolatesAndReusesTheEdge) {
    GrayImage img(2, 2, 0);
    img.at(1, 0) = 100;
    img.at(0, 1) = 200;
    img.at(1, 1) = 255;
    EXPECT_EQ(sample_bilinear(img, 0, 0), 0);
    EXPECT_EQ(sample_bilinear(img, 0.5, 0), 50);
    // Halfway between all four pixels the result is their mean, (0 + 100 + 200 + 255) / 4.
    EXPECT_EQ(sample_bilinear(img, 0.5, 0.5), 139);  // 138.75
    EXPECT_EQ(sample_bilinear(img, 0.25, 0), 25);
    EXPECT_EQ(sample_bilinear(img, 0.005, 0), 1) << "0.5 rounds away from zero";
    EXPECT_EQ(sample_bilinear(img, 1.5, 0), 100) << "last column used for both neighbours";
    EXPECT_EQ(sample_bilinear(img, 1.5, 1.5), 255);
}

}  // namespace
}  // namespace media::ocr

namespace media::ocr {
namespace {

// The rotation formula applied one pixel after another, without any shortcut.
GrayImage rotate_by_definition(const GrayImage& src, double cx, double cy, double c, double s) {
    // Works backwards: for every target pixel it finds the point in the source that lands there.
    // This fills each target pixel exactly once, where moving source pixels forward would leave
    // gaps.
    GrayImage out(src.width, src.height, 0);
    for (std::uint32_t y = 0; y < src.height; ++y) {
        for (std::uint32_t x = 0; x < src.width; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double sx = cx + c * dx + s * dy;
            const double sy = cy - s * dx + c * dy;
            // Points up to, but not including, width and height count as inside, so the strip
            // beyond the last pixel centre is sampled from the edge and not made white.
            // Comparisons with NaN are all false, so a NaN position is passed on to
            // sample_bilinear.
            out.at(x, y) = (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) ? 255 : sample_bilinear(src, sx, sy);
        }
    }
    return out;
}

enum class Content {
    Noise,  // no two neighbours alike
    Lines,  // dark bars on grey paper: long runs of one value, and edges between them
    Dots,   // white paper with a dark pixel here and there, on the first row and column of
            // some 32 by 8 tiles, and down the left edge of the page
};

struct TurnCase {
    const char* name;
    std::uint32_t width, height;
    double degrees;
    double cx, cy;  // NaN: the page's centre
    double cos_scale = 1;  // stretches the cosine, for inputs beyond any real turn
    Content content = Content::Noise;
};

// Builds the same page on each run, so a failure can be repeated.
GrayImage page_of(const TurnCase& c) {
    if (c.content == Content::Lines) return testing::synthetic_lines(c.width, c.height, 1.0);
    GrayImage page(c.width, c.height, 255);
    for (std::size_t i = 0; i < page.pixels.size(); ++i) {
        const auto noise = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
        const std::size_t x = i % c.width, y = i / c.width;
        // In Dots, tiles are picked along diagonals: the pixel at x = 64, y = 24 is in tile column
        // 2 and row 3, which add up to 5, so it is darkened. Halving the noise keeps such pixels
        // at 127 or below.
        if (c.content == Content::Noise) page.pixels[i] = noise;
        else if (x == 0 || (x % 32 == 0 && y % 8 == 0 && (x / 32 + y / 8) % 5 == 0)) page.pixels[i] = noise / 2;
    }
    return page;
}

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class RotateMatchesDefinition : public ::testing::TestWithParam<TurnCase> {};

// Every pixel, the white corners, the edge rows and columns sampled with clamping, and the
// inside where no clamping is needed: each the same as the formula pixel by pixel.
TEST_P(RotateMatchesDefinition, PixelForPixel) {
    const TurnCase& c = GetParam();
    const GrayImage src = page_of(c);
    const double a = c.degrees * 0.017453292519943295;
    // (width - 1) / 2 is the middle between the first and last pixel centres: 261 for a width of
    // 523, and 0 for a single pixel. isnan is needed because NaN compares unequal even to itself.
    const double cx = std::isnan(c.cx) ? (src.width - 1) * 0.5 : c.cx;
    const double cy = std::isnan(c.cy) ? (src.height - 1) * 0.5 : c.cy;
    // The sine is left unscaled, so with a factor other than 1 the pair is no longer a rotation.
    const double cos_a = std::cos(a) * c.cos_scale, sin_a = std::sin(a);
    EXPECT_EQ(rotate_about_centre(src, cx, cy, cos_a, sin_a), rotate_by_definition(src, cx, cy, cos_a, sin_a));
}

// NaN can mark "use the centre" because every ordinary number, zero and negative ones included, is
// a valid pivot and is used as one below.
constexpr double centre = std::numeric_limits<double>::quiet_NaN();

// Odd sizes put the pivot on a pixel; a single pixel, a single row and a width of 7 leave little
// or no inside. The factor 1e9 sends source points as far as about 1e11, beyond 32-bit integers,
// and the NaN factor spoils every position. Bars and dots bring long runs of equal pixels, broken
// where a shortcut over such runs would have to notice.
INSTANTIATE_TEST_SUITE_P(
    Turns, RotateMatchesDefinition,
    ::testing::Values(TurnCase{"MinusFive", 523, 389, -5.0, centre, centre},
                      TurnCase{"MinusHalf", 523, 389, -0.5, centre, centre},
                      TurnCase{"Half", 523, 389, 0.5, centre, centre},
                      TurnCase{"Two", 523, 389, 2.0, centre, centre},
                      TurnCase{"FourAndAHalf", 523, 389, 4.5, centre, centre},
                      TurnCase{"Ninety", 523, 389, 90.0, centre, centre},
                      TurnCase{"HalfTurn", 523, 389, 180.0, centre, centre},
                      TurnCase{"TallAndNarrow", 7, 900, 3.0, centre, centre},
                      TurnCase{"OnePixel", 1, 1, 2.0, centre, centre},
                      TurnCase{"OneRow", 300, 1, -1.5, centre, centre},
                      TurnCase{"AboutTheTopLeftCorner", 400, 300, 4.0, 0, 0},
                      TurnCase{"AboutAPointOffThePage", 400, 300, -3.0, 900, -250},
                      TurnCase{"StretchedBeyondAnyTurn", 200, 150, 1.0, centre, centre, 1e9},
                      TurnCase{"NotANumber", 60, 40, 1.0, centre, centre, std::numeric_limits<double>::quiet_NaN()},
                      TurnCase{"LinesOnPaper", 1500, 1100, -2.0, centre, centre, 1, Content::Lines},
                      TurnCase{"LinesOnPaperTurnedFar", 900, 700, 30.0, centre, centre, 1, Content::Lines},
                      TurnCase{"DotsOnWhite", 777, 555, 3.5, centre, centre, 1, Content::Dots},
                      TurnCase{"DotsOnWhiteTurnedBack", 777, 555, -4.5, 100, 500, 1, Content::Dots}),
    pagewell::testing::CaseName{});

}  // namespace
}  // namespace media::ocr
