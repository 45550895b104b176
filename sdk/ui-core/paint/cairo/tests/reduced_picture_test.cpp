#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../reduced_picture.hpp"
#include "pagewell/testing/case_name.hpp"

namespace vask_ui::paint::reduced_picture {
namespace {

using Rgba = std::vector<std::uint8_t>;

// Premultiplied ARGB as Cairo keeps it.
struct Argb {
    int a, r, g, b;
    bool operator==(const Argb&) const = default;
};
void PrintTo(const Argb& p, std::ostream* out) { *out << "argb(" << p.a << "," << p.r << "," << p.g << "," << p.b << ")"; }

struct Case {
    std::string name;
    std::uint32_t width, height;
    Rgba rgba;
    int device_width, device_height;
    std::vector<Argb> expected;  // row by row
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

Rgba repeat(const Rgba& pixel, std::size_t times) {
    Rgba out;
    for (std::size_t k = 0; k < times; ++k) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

class Reduced : public ::testing::TestWithParam<Case> {};

TEST_P(Reduced, EveryDevicePixelIsTheAverageOfThePixelsUnderIt) {
    const Case& c = GetParam();
    ASSERT_EQ(c.rgba.size(), std::size_t{c.width} * c.height * 4);
    const SurfacePtr picture = reduced(c.rgba.data(), c.width, c.height, c.device_width, c.device_height);
    ASSERT_TRUE(picture);
    ASSERT_EQ(cairo_image_surface_get_width(picture.get()), c.device_width);
    ASSERT_EQ(cairo_image_surface_get_height(picture.get()), c.device_height);
    cairo_surface_flush(picture.get());
    const unsigned char* data = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    std::vector<Argb> got;
    for (int y = 0; y < c.device_height; ++y) {
        for (int x = 0; x < c.device_width; ++x) {
            const std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            got.push_back(Argb{int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)});
        }
    }
    EXPECT_EQ(got, c.expected);
}

const Rgba kBlack{0, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Pictures, Reduced,
    ::testing::Values(
        // Fine detail becomes its average grey instead of whichever pixel a sample hits.
        Case{"CheckerBecomesGrey", 4, 2,
             [] {
                 Rgba r;
                 for (int k : {0, 1, 0, 1, 1, 0, 1, 0}) r.insert(r.end(), (k ? kWhite : kBlack).begin(), (k ? kWhite : kBlack).end());
                 return r;
             }(),
             2, 1, {Argb{255, 128, 128, 128}, Argb{255, 128, 128, 128}}},
        // Each half of the page lands in its own half of the picture.
        Case{"HalvesStayApart", 6, 3,
             [] {
                 Rgba r;
                 for (int y = 0; y < 3; ++y) {
                     const Rgba left = repeat(kRed, 3), right = repeat(kBlue, 3);
                     r.insert(r.end(), left.begin(), left.end());
                     r.insert(r.end(), right.begin(), right.end());
                 }
                 return r;
             }(),
             2, 1, {Argb{255, 255, 0, 0}, Argb{255, 0, 0, 255}}},
        // A transparent pixel lends no colour: red over half the area is half-transparent red.
        Case{"TransparencyIsWeighed", 2, 1, {255, 0, 0, 255, 0, 0, 255, 0}, 1, 1, {Argb{128, 128, 0, 0}}},
        // Blocks that do not divide evenly still cover every pixel once.
        Case{"UnevenBlocks", 3, 1, {30, 30, 30, 255, 90, 90, 90, 255, 210, 210, 210, 255}, 2, 1,
             {Argb{255, 30, 30, 30}, Argb{255, 150, 150, 150}}},
        // Taller than the pixels: reduced across, then stretched down as any picture is.
        Case{"StretchedWhereThePixelsAreFewer", 4, 1, repeat(kBlue, 4), 2, 3,
             {Argb{255, 0, 0, 255}, Argb{255, 0, 0, 255}, Argb{255, 0, 0, 255}, Argb{255, 0, 0, 255},
              Argb{255, 0, 0, 255}, Argb{255, 0, 0, 255}}}),
    pagewell::testing::CaseName{});

}  // namespace
}  // namespace vask_ui::paint::reduced_picture
