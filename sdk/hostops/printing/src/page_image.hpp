#pragma once

// Putting the frames that a scanner sends for one page together into an 8-bit picture.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hostops/printing/printing.hpp"

namespace hostops::printing::detail {

enum class FrameKind : std::uint8_t { Gray, Rgb, Red, Green, Blue };

struct FrameFormat {
    FrameKind kind = FrameKind::Gray;
    int depth = 8;            // 1, 8 or 16 bits per sample
    int bytes_per_line = 0;
    int pixels_per_line = 0;
    int lines = -1;           // -1: not known before the frame ends
};

struct PageImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t channels = 1;  // 1 gray, 3 RGB
    std::vector<std::uint8_t> pixels;  // 8 bits per sample, row by row
};

class PageAssembler {
public:
    // One whole frame as it came from the scanner. A single gray or RGB frame is the page; red,
    // green and blue frames (a three-pass scanner) are combined.
    Status add_frame(const FrameFormat& format, std::span<const std::uint8_t> data);
    Result<PageImage> finish();

private:
    PageImage gray_;
    PageImage color_;
    bool have_single_ = false;
    std::uint8_t passes_ = 0;  // bit per colour frame seen
};

}  // namespace hostops::printing::detail
