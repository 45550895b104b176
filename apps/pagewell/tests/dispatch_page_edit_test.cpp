#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "dispatch_fixture.hpp"
#include "surface/page_edit.hpp"

namespace pagewell::surface::testing {
namespace {

using vask_ui::widget::image_crop::CropSelection;

struct RectCase {
    CropSelection selection;
    std::uint32_t width;
    std::uint32_t height;
    PixelRect kept;
};

TEST(CropRectangle, EdgesWidenToWholePixels) {
    const std::vector<RectCase> cases{
        {{0.1, 0.2, 0.5, 0.6}, 1000, 800, {100, 160, 400, 320}},
        {{0.25, 0.25, 0.75, 0.75}, 1001, 801, {250, 200, 501, 401}},
        {{0.0, 0.0, 0.5, 1.0}, 3, 3, {0, 0, 2, 3}},
        {{0.0, 0.0, 1.0, 1.0}, 7, 5, {0, 0, 7, 5}},
        {{0.95, 0.95, 1.0, 1.0}, 1, 1, {0, 0, 1, 1}},
    };
    for (const RectCase& c : cases) {
        EXPECT_EQ(crop_rectangle(c.selection, c.width, c.height), c.kept)
            << c.selection.left << "," << c.selection.top << " of " << c.width << "x" << c.height;
    }
}

TEST(CropSelectionCheck, NeedsFiveHundredthsAndTheInsideOfThePage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        CropSelection selection;
        bool valid;
    };
    const std::vector<Case> cases{
        {{0.0, 0.0, 0.04, 1.0}, false}, {{0.0, 0.0, 0.05, 1.0}, true},  {{0.0, 0.5, 1.0, 0.54}, false},
        {{-0.01, 0.0, 0.5, 1.0}, false}, {{0.0, -0.2, 1.0, 1.0}, false}, {{0.0, 0.0, 1.01, 1.0}, false},
        {{0.0, 0.0, 1.0, 1.5}, false},  {{nan, 0.0, 1.0, 1.0}, false},  {{0.0, 0.0, inf, 1.0}, false},
        {{0.6, 0.0, 0.2, 1.0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crop_selection_valid(c.selection), c.valid)
            << c.selection.left << " " << c.selection.top << " " << c.selection.right << " " << c.selection.bottom;
    }
}

std::array<std::uint8_t, 4> pixel(const Picture& picture, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = picture.rgba->data() + (std::size_t{y} * picture.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::array<std::uint8_t, 4> pixel(const ScannedPage& page, std::uint32_t x, std::uint32_t y) {
    return pixel(Picture{page.rgba, page.width, page.height}, x, y);
}

TEST(RotateRight, EveryPixelMovesClockwise) {
    const ScannedPage page = page_of(5, 3);
    auto turned = rotate_right(page);
    ASSERT_TRUE(turned) << turned.error();
    ASSERT_EQ(turned->width, 3u);
    ASSERT_EQ(turned->height, 5u);
    ASSERT_EQ(turned->rgba->size(), 5u * 3 * 4);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(pixel(*turned, 3 - 1 - y, x), pixel(page, x, y));
    }
}

TEST(PageEdits, IncompletePixelsAreRefused) {
    ScannedPage page = page_of(4, 4);
    page.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(63));
    EXPECT_EQ(rotate_right(page).error(), "scanned page pixels were incomplete");
    EXPECT_EQ(crop_picture(page, {0, 0, 2, 2}).error(), "scanned page pixels were incomplete");
    // Sizes whose byte count does not fit in 64 bits are incomplete too, never a wrapped small size.
    page.width = 0xFFFFFFFFu;
    page.height = 0xFFFFFFFFu;
    EXPECT_EQ(rotate_right(page).error(), "scanned page pixels were incomplete");
}

TEST(PageEdits, EncodedPngStartsWithItsSignature) {
    auto png = encode_png(Picture{page_of(3, 2).rgba, 3, 2});
    ASSERT_TRUE(png) << png.error();
    ASSERT_GE((*png)->size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>((*png)->begin(), (*png)->begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
}

using PageEditDispatchTest = DispatchTest;

TEST_F(PageEditDispatchTest, RotatingGivesATurnedPageThatAsksForNewText) {
    surface->snapshot = snapshot_of({});
    surface->pages = {page_of(600, 400)};
    surface->pages[0].recognizing = true;
    surface->current_page = surface->pages[0].clone();
    surface->notice = Notice{"old", "old", false};
    (void)surface->crop.publish(CropSelection{0.1, 0.1, 0.9, 0.9});
    const SharedBytes old_encoded = surface->pages[0].encoded;
    surface->apply_message(msg::RotatePage{});
    const ScannedPage& page = surface->pages[0];
    EXPECT_EQ(page.width, 400u);
    EXPECT_EQ(page.height, 600u);
    EXPECT_FALSE(page.text);
    EXPECT_EQ(page.status, "Text recognition needs updating after rotation.");
    EXPECT_TRUE(page.text_stale);
    EXPECT_FALSE(page.recognizing);
    EXPECT_NE(page.encoded, old_encoded);
    EXPECT_EQ(pixel(page, 399, 0), pixel(page_of(600, 400), 0, 0));
    EXPECT_EQ(surface->current_page, page);
    EXPECT_FALSE(surface->notice);
    EXPECT_EQ(surface->crop.get(), (CropSelection{0.1, 0.1, 0.9, 0.9})) << "a rotation keeps the selection";
    EXPECT_EQ(screen(), "scan review");
}

TEST_F(PageEditDispatchTest, RotatingIncompletePixelsShowsTheFailureAndKeepsThePage) {
    surface->snapshot = snapshot_of({});
    ScannedPage broken = page_of(4, 4);
    broken.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(10));
    surface->pages = {broken};
    surface->current_page = broken.clone();
    surface->apply_message(msg::RotatePage{});
    EXPECT_EQ(surface->notice, (Notice{"Could not rotate this page", "scanned page pixels were incomplete", false}));
    EXPECT_EQ(surface->pages[0], broken);
}

TEST_F(PageEditDispatchTest, CroppingKeepsTheSelectedPixels) {
    surface->snapshot = snapshot_of({});
    surface->pages = {page_of(1000, 800)};
    surface->current_page = surface->pages[0].clone();
    surface->notice = Notice{"old", "old", false};
    (void)surface->crop.publish(CropSelection{0.1, 0.2, 0.5, 0.6});
    surface->apply_message(msg::ApplyCrop{});
    const ScannedPage& page = surface->pages[0];
    ASSERT_EQ(page.width, 400u);
    ASSERT_EQ(page.height, 320u);
    const ScannedPage original = page_of(1000, 800);
    EXPECT_EQ(pixel(page, 0, 0), pixel(original, 100, 160));
    EXPECT_EQ(pixel(page, 399, 319), pixel(original, 499, 479));
    EXPECT_EQ(page.status, "Text recognition needs updating after cropping.");
    EXPECT_TRUE(page.text_stale);
    EXPECT_FALSE(page.text);
    EXPECT_EQ(surface->current_page, page);
    EXPECT_EQ(surface->crop.get(), (CropSelection{0, 0, 1, 1}));
    EXPECT_FALSE(surface->notice);
}

TEST_F(PageEditDispatchTest, CropSelectionsThatAreTooSmallFailAndTheWholePageDoesNothing) {
    surface->snapshot = snapshot_of({});
    surface->pages = {page_of(100, 100)};
    surface->current_page = surface->pages[0].clone();
    const Notice kept{"kept", "kept", true};
    surface->notice = kept;
    const vask_ui::widget::Widget* before = surface->root.get();
    surface->apply_message(msg::ApplyCrop{});
    EXPECT_EQ(surface->notice, kept);
    EXPECT_EQ(surface->root.get(), before);
    EXPECT_EQ(surface->pages[0].width, 100u);

    (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.04, 1.0});
    surface->apply_message(msg::ApplyCrop{});
    EXPECT_EQ(surface->notice, (Notice{"Could not crop this page", "crop selection was invalid", false}));
    EXPECT_EQ(surface->pages[0].width, 100u);

    (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.05, 1.0});
    surface->apply_message(msg::ApplyCrop{});
    EXPECT_FALSE(surface->notice);
    EXPECT_EQ(surface->pages[0].width, 5u);
}

TEST_F(PageEditDispatchTest, EditsWithoutAPageOnlyShowTheScanScreen) {
    surface->snapshot = snapshot_of({});
    (void)surface->crop.publish(CropSelection{0.0, 0.0, 0.04, 1.0});
    for (SurfaceMessage message : {SurfaceMessage(msg::RotatePage{}), SurfaceMessage(msg::ApplyCrop{})}) {
        surface->apply_message(message);
        EXPECT_FALSE(surface->notice) << message.index();
        EXPECT_EQ(screen(), "scan capture") << message.index();
    }
}

}  // namespace
}  // namespace pagewell::surface::testing
