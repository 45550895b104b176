#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <functional>
#include <memory>
#include <vector>

#include "vask_ui/paint/cairo_painter.hpp"
#include "vask_ui/paint/text_scale.hpp"
#include "vask_ui/thread/spawn.hpp"
#include "vask_ui/wake/wake.hpp"

namespace vask_ui::paint {
namespace {

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

// A white canvas with a painter on it; pixels are read back unpremultiplied enough for checks
// on opaque colours.
class Canvas : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 120;

    void SetUp() override {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cr_ = cairo_create(surface_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        painter_.emplace(cr_);
    }
    void TearDown() override {
        painter_.reset();
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }

    CairoPainter& painter() { return *painter_; }

    Pixel at(int x, int y) {
        cairo_surface_flush(surface_);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        const std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        return Pixel{int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), int(v >> 24)};
    }
    bool is_white(int x, int y) {
        const Pixel p = at(x, y);
        return p.r == 255 && p.g == 255 && p.b == 255;
    }
    // The smallest rectangle holding every pixel that is no longer white; empty when none is.
    Rect changed_area() {
        int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (is_white(x, y)) continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
        if (x1 == 0) return Rect{};
        return Rect{double(x0), double(y0), double(x1), double(y1)};
    }

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::optional<CairoPainter> painter_;
};

TEST_F(Canvas, FillsRoundedRectanglesInsideTheirEdges) {
    painter().fill_rect(Rect{10, 10, 60, 50}, Color::rgb(200, 30, 40), 12.0);
    const Pixel inside = at(35, 30);
    EXPECT_EQ(inside.r, 200);
    EXPECT_EQ(inside.g, 30);
    EXPECT_EQ(inside.b, 40);
    EXPECT_TRUE(is_white(10, 10)) << "the rounded corner is left out";
    EXPECT_TRUE(is_white(60, 30)) << "the right edge lies outside";
    EXPECT_FALSE(is_white(59, 30));
    painter().stroke_rect(Rect{100, 10, 140, 50}, Color::rgb(0, 0, 255), 2.0);
    EXPECT_EQ(at(100, 30).b, 255);
    EXPECT_TRUE(is_white(99, 30)) << "the stroke stays inside the rectangle";
    EXPECT_TRUE(is_white(120, 30));
    painter().fill_circle(Point{200, 30}, 10.0, Color::rgb(0, 128, 0));
    EXPECT_EQ(at(200, 30).g, 128);
    EXPECT_TRUE(is_white(189, 21));
}

TEST_F(Canvas, TextDrawsWithinWhatTheMeasurerReserved) {
    const TextStyle style{16.0, FontWeight::Regular, Color::rgb(0, 0, 0), TextAlign::Start};
    const Size measured = PangoMeasurer{}.measure_text("Looking for printers", style, std::nullopt);
    EXPECT_EQ(measured, painter().measure_text("Looking for printers", style, std::nullopt));
    ASSERT_GT(measured.width, 100.0);
    ASSERT_GT(measured.height, 15.0);
    ASSERT_LT(measured.height, 30.0);

    painter().text(Rect{20, 20, 20 + measured.width, 20 + measured.height}, "Looking for printers", style, true);
    const Rect ink = changed_area();
    ASSERT_GT(ink.width(), 0.0) << "the text left dark pixels";
    EXPECT_GE(ink.x0, 20.0);
    EXPECT_GE(ink.y0, 20.0);
    EXPECT_LE(ink.x1, 20.0 + measured.width + 1.0);
    EXPECT_LE(ink.y1, 20.0 + measured.height + 1.0);
    // The ink fills most of the measured line: the measurer does not over-reserve either.
    EXPECT_GT(ink.width(), measured.width * 0.85);
    int darkest = 255;
    for (int x = int(ink.x0); x < int(ink.x1); ++x) darkest = std::min(darkest, at(x, int((ink.y0 + ink.y1) / 2)).r);
    EXPECT_LT(darkest, 80);
}

TEST_F(Canvas, TheDesktopsTextScaleEnlargesMeasuredAndDrawnTextAlike) {
    const TextStyle style{16.0, FontWeight::Regular, Color::rgb(0, 0, 0), TextAlign::Start};
    const Size plain = PangoMeasurer{}.measure_text("Looking for printers", style, std::nullopt);
    set_text_scale(1.5);
    const Size larger = PangoMeasurer{}.measure_text("Looking for printers", style, std::nullopt);
    painter().text(Rect{0, 0, 400, 60}, "Looking for printers", style, true);
    const Rect ink = changed_area();
    set_text_scale(1.0);
    EXPECT_NEAR(larger.width / plain.width, 1.5, 0.1);
    EXPECT_GT(larger.height, plain.height * 1.3);
    EXPECT_GT(ink.width(), plain.width * 1.25) << "drawing follows the same factor";
    EXPECT_LE(ink.x1, larger.width + 1.0);
    set_text_scale(7.0);  // out of range: the default size
    EXPECT_EQ(PangoMeasurer{}.measure_text("Looking for printers", style, std::nullopt), plain);
    set_text_scale(1.0);
}

TEST_F(Canvas, WrappedTextBreaksAtTheWidthAndAlignsLines) {
    const TextStyle style{14.0, FontWeight::Bold, Color::rgb(0, 0, 0), TextAlign::Start};
    const std::string words = "Printing a document takes three short steps";
    const Size one_line = PangoMeasurer{}.measure_text(words, style, std::nullopt);
    const Size wrapped = PangoMeasurer{}.measure_text(words, style, 120.0);
    EXPECT_LE(wrapped.width, 120.0);
    EXPECT_GE(wrapped.height, 2.5 * one_line.height);
    painter().text(Rect{0, 0, 120, wrapped.height}, words, style, true);
    const Rect ink = changed_area();
    EXPECT_LE(ink.x1, 121.0);
    EXPECT_GT(ink.y1, 2.0 * one_line.height);
    EXPECT_LE(ink.y1, wrapped.height + 1.0);

    TearDown();
    SetUp();
    TextStyle end = style;
    end.align = TextAlign::End;
    painter().text(Rect{0, 0, 230, 40}, "Done", end, false);
    EXPECT_GT(changed_area().x0, 150.0) << "end-aligned text sits at the right edge";
    EXPECT_LE(changed_area().x1, 231.0);
}

TEST_F(Canvas, IconsComeFromTheThemeTintedAndMissingOnesDrawNothing) {
    painter().icon(Rect{10, 10, 58, 58}, "printer", Color::rgb(220, 0, 0));
    const Rect ink = changed_area();
    ASSERT_GT(ink.width(), 20.0);
    EXPECT_GE(ink.x0, 10.0);
    EXPECT_LE(ink.x1, 58.0);
    int tinted = 0;
    for (int y = 10; y < 58; ++y) {
        for (int x = 10; x < 58; ++x) {
            const Pixel p = at(x, y);
            if (p.r > 200 && p.g < 30 && p.b < 30) ++tinted;
            EXPECT_EQ(p.g, p.b) << "only the tint colour mixes with the white";
        }
    }
    EXPECT_GT(tinted, 200);

    for (const char* name : {"no-such-icon-anywhere", "../../../etc/passwd", "", "status/../printer"}) {
        painter().icon(Rect{100, 10, 148, 58}, name, Color::rgb(0, 0, 0));
        EXPECT_TRUE(is_white(124, 34)) << name;
    }
    // A name with -symbolic already on it is found as it is.
    painter().icon(Rect{160, 10, 208, 58}, "go-previous-symbolic", Color::rgb(0, 0, 0));
    EXPECT_GT(changed_area().x1, 160.0);
}

TEST_F(Canvas, ImagesScaleToTheirDestinationWithStraightAlpha) {
    // 2 x 2: red, green / blue, half-transparent black.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 128};
    painter().image(Rect{0, 0, 40, 40}, std::span<const std::uint8_t>(rgba), 2, 2);
    EXPECT_EQ(at(5, 5).r, 255);
    EXPECT_EQ(at(5, 5).g, 0);
    EXPECT_EQ(at(35, 5).g, 255);
    EXPECT_EQ(at(5, 35).b, 255);
    const Pixel half = at(35, 35);
    EXPECT_NEAR(half.r, 127, 2) << "half-covered black over white";
    EXPECT_TRUE(is_white(45, 20)) << "nothing outside the destination";
}

TEST_F(Canvas, ImagesWithTheWrongLengthOrSizeDrawNothing) {
    struct Case {
        std::size_t bytes;
        std::uint32_t width, height;
    };
    const std::vector<std::uint8_t> big(16, 0);
    for (const Case& c : {Case{15, 2, 2}, Case{16, 4, 4}, Case{16, 0, 4}, Case{16, 0xFFFFFFFFu, 0xFFFFFFFFu}}) {
        painter().image(Rect{0, 0, 40, 40}, std::span<const std::uint8_t>(big.data(), c.bytes), c.width, c.height);
    }
    painter().image(Rect{0, 0, 40, 40}, big.data(), 40000, 1);
    painter().image(Rect{0, 0, 0, 40}, big.data(), 2, 2);
    EXPECT_EQ(changed_area(), Rect{});
}

TEST_F(Canvas, ClipsHideDrawingUntilPopped) {
    painter().push_clip(Rect{0, 0, 20, 20});
    painter().push_clip(Rect{10, 10, 100, 100});
    painter().fill_rect(Rect{0, 0, 50, 50}, Color::rgb(0, 0, 0));
    EXPECT_EQ(changed_area(), (Rect{10, 10, 20, 20})) << "nested clips intersect";
    painter().pop_clip();
    painter().pop_clip();
    painter().pop_clip();  // one too many is ignored
    painter().fill_rect(Rect{100, 100, 110, 110}, Color::rgb(0, 0, 0));
    EXPECT_FALSE(is_white(105, 105));
    painter().push_clip(Rect{0, 0, -5, 10});
    painter().fill_rect(Rect{150, 0, 160, 10}, Color::rgb(0, 0, 0));
    EXPECT_TRUE(is_white(155, 5)) << "a broken clip hides everything";
}

// Shared pictures are kept scaled between frames; a kept picture must never stand in for pixels
// it was not made from, even when new pixels land at the address of pixels that are gone.
TEST_F(Canvas, ASharedPictureIsKeptOnlyForTheVeryPixelsItWasMadeFrom) {
    auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        return rgba;
    };
    // One buffer at one address, shared twice over: first with red pixels, then, once the red
    // owner is gone, with blue ones, as a freed page's memory may come back for the next page.
    std::vector<std::uint8_t> storage = solid(255, 0, 0);
    auto share = [&storage] { return std::shared_ptr<const std::vector<std::uint8_t>>(&storage, [](const auto*) {}); };
    auto red = share();
    painter().shared_image(Rect{0, 0, 40, 40}, red, 4, 4);
    EXPECT_EQ(at(20, 20).r, 255);
    red.reset();
    storage = solid(0, 0, 255);
    auto blue = share();
    painter().shared_image(Rect{0, 0, 40, 40}, blue, 4, 4);
    EXPECT_EQ(at(20, 20).b, 255);
    EXPECT_EQ(at(20, 20).r, 0) << "the picture of pixels that are gone was shown";
    auto green = std::make_shared<const std::vector<std::uint8_t>>(solid(0, 255, 0));
    painter().shared_image(Rect{50, 0, 90, 40}, green, 4, 4);
    painter().shared_image(Rect{100, 0, 140, 40}, blue, 4, 4);
    EXPECT_EQ(at(70, 20).g, 255);
    EXPECT_EQ(at(120, 20).b, 255) << "the kept blue picture is used again";
}

// A page-sized picture: 1100 x 1000 pixels, more than a frame makes at once, red on the left
// half and blue on the right.
std::shared_ptr<const std::vector<std::uint8_t>> large_halves() {
    constexpr std::size_t kSide = 1100, kRows = 1000;
    auto rgba = std::make_shared<std::vector<std::uint8_t>>(kSide * kRows * 4);
    for (std::size_t y = 0; y < kRows; ++y) {
        for (std::size_t x = 0; x < kSide; ++x) {
            std::uint8_t* p = &(*rgba)[(y * kSide + x) * 4];
            p[0] = x < kSide / 2 ? 255 : 0;
            p[2] = x < kSide / 2 ? 0 : 255;
            p[3] = 255;
        }
    }
    return rgba;
}

// Waits (without a time limit that judges speed: a stalled worker fails after a minute) until
// the background worker has finished `count` pictures more than `before`.
bool made_after(std::uint64_t before, std::uint64_t count = 1) {
    for (int k = 0; k < 6000; ++k) {
        if (background_pictures_ready() >= before + count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Counts the wakes of the loop while it lives.
class CountedWaker {
public:
    CountedWaker() {
        wake::install_loop_waker([this] { wakes.fetch_add(1); });
    }
    ~CountedWaker() { wake::remove_loop_waker(); }
    std::atomic<int> wakes{0};
};

// Without a thread for the worker, the page is still shown: reduced on the frame's own thread.
// (Ahead of the test that starts the worker, which may still be ending when a next test begins.)
TEST_F(Canvas, ALargeSharedPictureIsMadeAtOnceWhenNoWorkerCanStart) {
    struct Refused {
        Refused() { thread::install_starter([](std::string_view, std::function<void()>) { return false; }); }
        ~Refused() { thread::install_starter(nullptr); }
    } refused;
    const auto page = large_halves();
    painter().shared_image(Rect{0, 0, 110, 100}, page, 1100, 1000);
    EXPECT_EQ(at(20, 50).r, 255);
    EXPECT_EQ(at(90, 50).b, 255);
}

// A large picture is made off the frame: the first frame shows a placeholder, and once the worker
// has made it the loop is woken and the next frame shows the picture; a frame at another size
// meanwhile shows the same pixels' picture scaled instead of a placeholder.
TEST_F(Canvas, ALargeSharedPictureIsMadeInTheBackgroundAndShownOnceReady) {
    CountedWaker waker;
    const auto page = large_halves();
    const std::uint64_t before = background_pictures_ready();
    painter().shared_image(Rect{0, 0, 110, 100}, page, 1100, 1000);
    const Pixel placeholder = at(20, 50);
    EXPECT_NE(placeholder.r, 255) << "the picture was made on the frame's thread";
    EXPECT_FALSE(is_white(20, 50)) << "its place shows nothing";
    EXPECT_EQ(at(20, 50).r, at(90, 50).r) << "the placeholder is one flat colour";
    ASSERT_TRUE(made_after(before));
    EXPECT_GE(waker.wakes.load(), 1) << "the loop was not told";

    painter().shared_image(Rect{0, 0, 110, 100}, page, 1100, 1000);
    EXPECT_EQ(at(20, 50).r, 255);
    EXPECT_EQ(at(20, 50).b, 0);
    EXPECT_EQ(at(90, 50).b, 255);
    EXPECT_EQ(at(90, 50).r, 0);

    const std::uint64_t resized = background_pictures_ready();
    painter().shared_image(Rect{120, 0, 230, 50}, page, 1100, 1000);
    EXPECT_GT(at(140, 25).r, 200) << "the picture at its former size stands in";
    EXPECT_GT(at(210, 25).b, 200);
    EXPECT_TRUE(made_after(resized)) << "the picture of the new size is still made";
}

// Laid-out texts are kept between frames; each distinct width and style keeps its own.
TEST_F(Canvas, KeptTextMeasuresDifferByWidthAndWeight) {
    TextStyle regular;
    TextStyle bold = regular;
    bold.weight = FontWeight::Bold;
    const std::string_view text = "Several words that wrap";
    const Size wide = painter().measure_text(text, regular, 1000.0);
    const Size narrow = painter().measure_text(text, regular, 60.0);
    EXPECT_GT(narrow.height, wide.height) << "a narrower width wraps into more lines";
    EXPECT_EQ(painter().measure_text(text, regular, 1000.0), wide);
    EXPECT_GT(painter().measure_text(text, bold, std::nullopt).width, painter().measure_text(text, regular, std::nullopt).width);
}

}  // namespace
}  // namespace vask_ui::paint
