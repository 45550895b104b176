/*
 * Checks the made-up content behind the preview scenes: two drawn pictures, the text that goes
 * with the scanned page, and the device data for each dashboard scene. The pictures are probed
 * pixel by pixel at the edges of their shapes through expect_pixels. The device data is compared
 * with the plain sample, so that a scene's changes stay limited to what it needs.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scenes/sample_data.hpp"
#include "scenes/sample_pictures.hpp"

namespace pagewell::scenes {
namespace {

namespace hp = hostops::printing;
using Rgba = std::array<std::uint8_t, 4>;

// Rows follow one another with four bytes to a pixel. At width 320, the pixel at x 24, y 28 starts
// at byte (28 * 320 + 24) * 4 = 35936. The coordinates are not checked, so they must lie inside
// the picture.
Rgba pixel(const model::SharedBytes& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = pixels->data() + (std::size_t{y} * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

struct PixelCase {
    std::string where;
    std::uint32_t x, y;
    Rgba colour;
};

// A failed ASSERT leaves only this helper, not the test that called it. The null and size checks
// come first because pixel() reads the buffer without any of its own.
void expect_pixels(const model::SharedBytes& pixels, std::uint32_t width, std::uint32_t height,
                   const std::vector<PixelCase>& cases) {
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->size(), std::size_t{width} * height * 4);
    for (const PixelCase& c : cases) EXPECT_EQ(pixel(pixels, width, c.x, c.y), c.colour) << c.where;
}

constexpr Rgba kPaper{248, 248, 246, 255};
constexpr Rgba kBand{44, 91, 162, 255};
constexpr Rgba kBar{54, 59, 68, 255};

TEST(SamplePictures, PrintPictureBandAndBarsEndWhereTheyShould) {
    const model::PreviewReady picture = sample_print_picture();
    EXPECT_EQ(picture.width, 320u);
    EXPECT_EQ(picture.height, 420u);
    // Most rows come in pairs, one pixel inside a shape and its neighbour outside, so a shift by
    // one pixel fails. The band covers x 24 to 295 and y 28 to 87. Bars start 38 rows apart, from
    // 126 to 126 + 5 * 38 = 316, and are 7 rows high with differing widths.
    expect_pixels(picture.bytes, 320, 420, {
        {"corner", 0, 0, kPaper},
        {"last pixel", 319, 419, kPaper},
        {"band top left", 24, 28, kBand},
        {"left of the band", 23, 28, kPaper},
        {"above the band", 24, 27, kPaper},
        {"band bottom right", 295, 87, kBand},
        {"right of the band", 296, 87, kPaper},
        {"below the band", 295, 88, kPaper},
        {"bar 0 first row", 28, 126, kBar},
        {"left of bar 0", 27, 126, kPaper},
        {"above bar 0", 28, 125, kPaper},
        {"bar 0 last pixel", 265, 132, kBar},
        {"right of bar 0", 266, 132, kPaper},
        {"below bar 0", 28, 133, kPaper},
        {"bar 1 last pixel", 287, 164, kBar},
        {"right of bar 1", 288, 164, kPaper},
        {"bar 4 last pixel", 203, 284, kBar},
        {"right of bar 4", 204, 284, kPaper},
        {"bar 5 first row", 28, 316, kBar},
        {"bar 5 last pixel", 253, 322, kBar},
        {"right of bar 5", 254, 322, kPaper},
        {"below bar 5", 28, 323, kPaper},
    });
}

constexpr Rgba kEdge{196, 198, 202, 255};
constexpr Rgba kBox{224, 235, 255, 255};
constexpr Rgba kInk{45, 51, 65, 255};
constexpr Rgba kScanPaper{250, 248, 243, 255};

TEST(SamplePictures, ScannedPageRulesApplyFirstMatchAtTheirEdges) {
    const model::ScannedPage page = sample_scanned_page();
    EXPECT_EQ(page.width, 320u);
    EXPECT_EQ(page.height, 440u);
    // The edge is 4 pixels wide: x 3 and x 316 belong to it, x 4 and x 315 do not. At the bottom
    // of the 440 rows it begins at y 436. The text lines are 3 rows high, so the one at 92 ends
    // with row 94.
    expect_pixels(page.rgba, 320, 440, {
        {"edge left", 3, 200, kEdge},
        {"inside left edge", 4, 200, kScanPaper},
        {"edge right", 316, 200, kEdge},
        {"inside right edge", 315, 200, kScanPaper},
        {"edge top", 100, 3, kEdge},
        {"edge bottom", 100, 436, kEdge},
        {"inside bottom edge", 100, 435, kScanPaper},
        {"total box top left", 30, 328, kBox},
        {"left of total box", 29, 328, kScanPaper},
        {"total box bottom right", 289, 365, kBox},
        {"right of total box", 290, 365, kScanPaper},
        {"below total box", 289, 366, kScanPaper},
        {"title top left", 34, 38, kInk},
        {"above title", 34, 37, kScanPaper},
        {"title bottom right", 237, 53, kInk},
        {"right of title", 238, 53, kScanPaper},
        {"line 92 first row", 34, 92, kInk},
        {"line 92 last row", 285, 94, kInk},
        {"after line 92", 34, 95, kScanPaper},
        {"right of line 92", 286, 92, kScanPaper},
        {"left of line 92", 33, 92, kScanPaper},
        {"between 146 and 198", 100, 170, kScanPaper},
        {"line 198", 100, 198, kInk},
        {"line 306 last row", 100, 308, kInk},
        {"after line 306", 100, 309, kScanPaper},
    });
}

TEST(SamplePictures, ScannedPageCarriesItsTextAndNoFile) {
    const model::ScannedPage page = sample_scanned_page();
    EXPECT_EQ(page.status, "Recognized 8 words.");
    EXPECT_EQ(page.language, "English");
    EXPECT_EQ(page.text, "Travel receipt\nCoffee and breakfast  \u20ac12.40\nMonday, 7 September");
    // The buffer exists but is empty: the sample has pixels to show and no encoded file, and code
    // that dereferences the pointer still works.
    ASSERT_NE(page.encoded, nullptr);
    EXPECT_TRUE(page.encoded->empty());
    EXPECT_FALSE(page.text_stale);
    EXPECT_FALSE(page.recognizing);
    // Each call draws afresh.
    EXPECT_NE(sample_scanned_page().rgba, page.rgba);
    // The dereference makes this a comparison of bytes, while the check above compares the shared
    // pointers themselves.
    EXPECT_EQ(*sample_scanned_page().rgba, *page.rgba);
}

TEST(SampleData, DashboardChangesTouchOnlyTheFirstQueueAndJob) {
    const model::DeviceSnapshot plain = sample_data();
    // Active and Queue use the sample unchanged, which makes it the baseline for the other scenes.
    EXPECT_EQ(dashboard_sample(PreviewScene::Active), plain);
    EXPECT_EQ(dashboard_sample(PreviewScene::Queue), plain);

    const model::DeviceSnapshot ready = dashboard_sample(PreviewScene::AllReady);
    EXPECT_EQ(ready.queues->front().state, hp::QueueState::Ready);
    EXPECT_EQ(ready.jobs->front().state, hp::JobState::Printed);
    EXPECT_EQ(ready.jobs->front().pages_done, 12u);
    // The second job must equal the one in the plain sample, which shows that only the first was
    // rewritten.
    EXPECT_EQ(ready.jobs->at(1), plain.jobs->at(1));

    const model::DeviceSnapshot attention = dashboard_sample(PreviewScene::Attention);
    EXPECT_FALSE(attention.queues->front().accepting);
    EXPECT_EQ(attention.queues->front().state, hp::QueueState::Paused);
    // The queue and its first job carry the same reason, so the printer and the document tell one
    // story.
    EXPECT_EQ(attention.queues->front().state_reasons, std::vector<std::string>{"media-empty-warning"});
    EXPECT_EQ(attention.jobs->front().state, hp::JobState::NeedsAttention);
    EXPECT_EQ(attention.jobs->front().state_reasons, std::vector<std::string>{"media-empty-warning"});

    const model::DeviceSnapshot failed = dashboard_sample(PreviewScene::ServiceError);
    // Each part carries its own error, so all three are checked; one failed part would not imply
    // the others.
    EXPECT_EQ(failed.queues.error(), "service unavailable");
    EXPECT_EQ(failed.jobs.error(), "service unavailable");
    EXPECT_EQ(failed.scanners.error(), "service unavailable");
}

}  // namespace
}  // namespace pagewell::scenes
