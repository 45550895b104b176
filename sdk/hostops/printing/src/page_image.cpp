/*
 * Builds one 8-bit picture out of the frames a scanner delivers for a page. add_frame checks the
 * frame's layout against its data, then either fills a whole picture from a single gray or RGB
 * frame, or writes one channel of color_ for a red, green or blue pass. have_single_ and passes_
 * record which of the two is under way, so the kinds cannot mix and no pass counts twice. finish
 * comes after the last frame and moves the picture out, so an assembler serves one page.
 */
#include "page_image.hpp"

#include <cstring>

namespace hostops::printing::detail {

namespace {

constexpr std::uint32_t kMaxSide = 65535;

// Sample i of a line of samples at the given depth, as 8 bits. A 1-bit gray sample of 1 is black;
// a 1-bit colour sample of 1 is full intensity.
std::uint8_t sample(const std::uint8_t* line, std::size_t i, int depth, bool invert_bits) {
    switch (depth) {
        case 1: {
            // The leftmost sample is the highest bit of its byte: i = 10 reads byte 1 shifted
            // right by 5.
            const bool bit = (line[i / 8] >> (7 - i % 8)) & 1;
            return (bit != invert_bits) ? 255 : 0;
        }
        case 16: {
            std::uint16_t v;
            std::memcpy(&v, line + i * 2, 2);  // native byte order
            // Keeps the high byte, so 0xABCD becomes 0xAB.
            return static_cast<std::uint8_t>(v >> 8);
        }
        default: return line[i];
    }
}

}  // namespace

Status PageAssembler::add_frame(const FrameFormat& f, std::span<const std::uint8_t> data) {
    if (f.depth != 1 && f.depth != 8 && f.depth != 16) return std::unexpected("unsupported sample depth");
    if (f.pixels_per_line <= 0 || f.bytes_per_line <= 0 || static_cast<std::uint32_t>(f.pixels_per_line) > kMaxSide) {
        return std::unexpected("the scanner reported no usable line size");
    }
    const int samples_per_pixel = f.kind == FrameKind::Rgb ? 3 : 1;
    // Counted in bits since 1-bit samples share bytes: 10 gray pixels at depth 1 need 10 bits,
    // which 2 bytes per line hold and 1 does not. The sample loops rely on this to stay inside the
    // line.
    const std::size_t needed_bits = static_cast<std::size_t>(f.pixels_per_line) * samples_per_pixel * f.depth;
    if (static_cast<std::size_t>(f.bytes_per_line) * 8 < needed_bits) {
        return std::unexpected("the scanner's line size does not hold its pixels");
    }
    // With an unknown line count, the lines are whatever arrived; a partial last line is dropped.
    std::size_t lines = data.size() / static_cast<std::size_t>(f.bytes_per_line);
    // A stated count is only an upper limit: 1050 bytes at 100 per line give 10 lines, or 8 if the
    // scanner stated 8.
    if (f.lines >= 0) lines = std::min(lines, static_cast<std::size_t>(f.lines));
    if (lines == 0) return std::unexpected("the scanner sent no image lines");
    if (lines > kMaxSide) return std::unexpected("the scanned page is too long");

    const auto width = static_cast<std::uint32_t>(f.pixels_per_line);
    const auto height = static_cast<std::uint32_t>(lines);
    const std::size_t bpl = static_cast<std::size_t>(f.bytes_per_line);

    if (f.kind == FrameKind::Gray || f.kind == FrameKind::Rgb) {
        if (have_single_ || passes_) return std::unexpected("the scanner sent more frames than one page has");
        PageImage& img = f.kind == FrameKind::Gray ? gray_ : color_;
        img.width = width;
        img.height = height;
        img.channels = static_cast<std::uint8_t>(samples_per_pixel);
        img.pixels.resize(static_cast<std::size_t>(width) * height * samples_per_pixel);
        const bool invert = f.kind == FrameKind::Gray;  // 1-bit gray: set bit is black
        std::size_t out = 0;
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* line = data.data() + y * bpl;
            for (std::size_t i = 0; i < static_cast<std::size_t>(width) * samples_per_pixel; ++i) {
                img.pixels[out++] = sample(line, i, f.depth, invert);
            }
        }
        have_single_ = true;
        return {};
    }

    if (have_single_) return std::unexpected("the scanner mixed single and colour-pass frames");
    const int channel = f.kind == FrameKind::Red ? 0 : f.kind == FrameKind::Green ? 1 : 2;
    if (passes_ & (1u << channel)) return std::unexpected("the scanner sent a colour pass twice");
    if (passes_ == 0) {
        color_.width = width;
        color_.height = height;
        color_.channels = 3;
        color_.pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
    } else if (color_.width != width) {
        return std::unexpected("the colour passes differ in size");
    }
    // Passes of slightly different length are cut to the shortest.
    const std::uint32_t rows = std::min(color_.height, height);
    // Rows lie one after another, so shortening the vector drops the bottom ones from the passes
    // already stored.
    if (rows < color_.height) {
        color_.height = rows;
        color_.pixels.resize(static_cast<std::size_t>(width) * rows * 3);
    }
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* line = data.data() + y * bpl;
        for (std::size_t x = 0; x < width; ++x) {
            // For width 4, the green sample at x = 2, y = 1 lands at (4 + 2) * 3 + 1 = 19.
            color_.pixels[(y * width + x) * 3 + static_cast<std::size_t>(channel)] = sample(line, x, f.depth, false);
        }
    }
    passes_ |= static_cast<std::uint8_t>(1u << channel);
    return {};
}

Result<PageImage> PageAssembler::finish() {
    // An RGB frame fills color_ and leaves gray_ empty, which is how the two single kinds are told
    // apart.
    if (have_single_) return gray_.pixels.empty() ? std::move(color_) : std::move(gray_);
    if (passes_ == 0b111) return std::move(color_);
    return std::unexpected("the scanner did not send a whole page");
}

}  // namespace hostops::printing::detail
