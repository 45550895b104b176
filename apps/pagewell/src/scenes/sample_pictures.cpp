/*
 * Draws two RGBA pictures in memory and hands them out as shared, immutable buffers. The print
 * page is painted as rectangles over a background, while the scanned page asks scanned_colour for
 * each pixel. Canvas::share ends the drawing; the sizes returned beside the buffer are the
 * constants the canvas was built with, which keeps them in agreement with its length.
 */
#include "scenes/sample_pictures.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace pagewell::scenes {

namespace {

using Rgba = std::array<std::uint8_t, 4>;

// An RGBA picture being drawn; rectangles include both of their edges.
class Canvas {
public:
    Canvas(std::uint32_t width, std::uint32_t height, Rgba background)
        : width_(width), pixels_(std::size_t{width} * height * 4) {
        for (std::size_t i = 0; i < pixels_.size(); i += 4) std::copy(background.begin(), background.end(), &pixels_[i]);
    }

    void set(std::uint32_t x, std::uint32_t y, Rgba colour) {
        // Not bounds-checked, so x and y must lie inside the picture. At width 320, pixel (2, 1)
        // starts at byte (320 + 2) * 4 = 1288.
        std::copy(colour.begin(), colour.end(), &pixels_[(std::size_t{y} * width_ + x) * 4]);
    }

    void fill(std::uint32_t left, std::uint32_t top, std::uint32_t right, std::uint32_t bottom, Rgba colour) {
        for (std::uint32_t y = top; y <= bottom; ++y) {
            for (std::uint32_t x = left; x <= right; ++x) set(x, y, colour);
        }
    }

    // Moves the pixels out, so nothing can be drawn afterwards; the && makes callers spell that
    // out with std::move.
    model::SharedBytes share() && {
        return std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels_));
    }

private:
    std::uint32_t width_;
    std::vector<std::uint8_t> pixels_;
};

constexpr Rgba kPaper{248, 248, 246, 255};
constexpr Rgba kHeadingBand{44, 91, 162, 255};
constexpr Rgba kTextBar{54, 59, 68, 255};
constexpr std::array<std::uint32_t, 6> kBarWidths{238, 260, 214, 248, 176, 226};

constexpr Rgba kScanEdge{196, 198, 202, 255};
constexpr Rgba kTotalBox{224, 235, 255, 255};
constexpr Rgba kInk{45, 51, 65, 255};
constexpr Rgba kScanPaper{250, 248, 243, 255};
constexpr std::array<std::uint32_t, 7> kLineStarts{92, 119, 146, 198, 225, 252, 306};
constexpr std::uint32_t kEdge = 4;

bool between(std::uint32_t value, std::uint32_t first, std::uint32_t last) { return value >= first && value <= last; }

// The first rule that applies decides the colour.
Rgba scanned_colour(std::uint32_t x, std::uint32_t y) {
    // With an edge of 4 and a width of 320, columns 0 to 3 and 316 to 319 are border.
    if (x < kEdge || x >= kScannedPictureWidth - kEdge || y < kEdge || y >= kScannedPictureHeight - kEdge)
        return kScanEdge;
    if (between(y, 328, 365) && between(x, 30, 289)) return kTotalBox;
    if (between(y, 38, 53) && between(x, 34, 237)) return kInk;
    if (between(x, 34, 285)) {
        for (std::uint32_t start : kLineStarts) {
            // Each line is three rows thick: a start of 92 inks rows 92 to 94.
            if (between(y, start, start + 2)) return kInk;
        }
    }
    return kScanPaper;
}

}  // namespace

model::PreviewReady sample_print_picture() {
    Canvas canvas(kPrintPictureWidth, kPrintPictureHeight, kPaper);
    canvas.fill(24, 28, 295, 87, kHeadingBand);
    for (std::uint32_t k = 0; k < kBarWidths.size(); ++k) {
        // fill includes both edges, so a bar starting at column 28 ends at 27 plus its width: the
        // first covers 28 to 265, which is 238 columns. Bars are 38 rows apart, the first on rows
        // 126 to 132 and the last on 316 to 322.
        canvas.fill(28, 126 + 38 * k, 27 + kBarWidths[k], 132 + 38 * k, kTextBar);
    }
    return model::PreviewReady{std::move(canvas).share(), kPrintPictureWidth, kPrintPictureHeight};
}

model::ScannedPage sample_scanned_page() {
    Canvas canvas(kScannedPictureWidth, kScannedPictureHeight, kScanPaper);
    for (std::uint32_t y = 0; y < kScannedPictureHeight; ++y) {
        for (std::uint32_t x = 0; x < kScannedPictureWidth; ++x) canvas.set(x, y, scanned_colour(x, y));
    }
    model::ScannedPage page;
    page.status = "Recognized 8 words.";
    page.language = "English";
    page.text = "Travel receipt\nCoffee and breakfast  \u20ac12.40\nMonday, 7 September";
    // Empty but not null: a buffer made on each call gives the page an identity of its own.
    page.encoded = std::make_shared<const std::vector<std::uint8_t>>();
    page.rgba = std::move(canvas).share();
    page.width = kScannedPictureWidth;
    page.height = kScannedPictureHeight;
    return page;
}

}  // namespace pagewell::scenes
