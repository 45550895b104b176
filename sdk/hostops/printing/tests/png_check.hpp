/*
 * Walks the chunks in file order and joins the IDAT data, then inflates it in one go and strips
 * the filter byte from each row. A mismatch at a checked step gives nullopt instead of a partly
 * filled Png.
 */
#pragma once

// Reads back a PNG file well enough to check it: every chunk's CRC, the header, and that the
// compressed rows hold exactly the picture.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace png_check {

struct Png {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int color_type = -1;  // 0 gray, 2 RGB
    std::vector<std::uint8_t> pixels;  // filter bytes removed (rows are written unfiltered)
};

inline std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline std::optional<Png> read(const std::vector<std::uint8_t>& f) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (f.size() < 8 || !std::equal(sig, sig + 8, f.begin())) return std::nullopt;
    Png png;
    std::vector<std::uint8_t> idat;
    bool ended = false;
    // 12 bytes is the smallest chunk: length, type and CRC of 4 bytes each, with no data.
    for (std::size_t at = 8; at + 12 <= f.size() && !ended;) {
        const std::uint32_t len = be32(&f[at]);
        if (at + 12 + len > f.size()) return std::nullopt;
        const std::string type(f.begin() + static_cast<long>(at) + 4, f.begin() + static_cast<long>(at) + 8);
        const std::uint8_t* data = &f[at + 8];
        // The CRC covers the type and the data but not the length, hence the start at `at + 4` and
        // the size `len + 4`.
        if (crc32(crc32(0, nullptr, 0), &f[at + 4], len + 4) != be32(data + len)) return std::nullopt;
        if (type == "IHDR") {
            png.width = be32(data);
            png.height = be32(data + 4);
            png.color_type = data[9];
        } else if (type == "IDAT") {
            // A PNG may split one compressed stream over several IDAT chunks, so it can only be
            // inflated once joined.
            idat.insert(idat.end(), data, data + len);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + len;
    }
    if (!ended || png.color_type < 0) return std::nullopt;
    const std::size_t row = std::size_t{png.width} * (png.color_type == 2 ? 3 : 1);
    // The spare byte exposes a stream that is too long. For 37 by 5 RGB, 112 * 5 = 560 bytes are
    // expected: 561 fail the size comparison, and more make uncompress itself fail.
    std::vector<std::uint8_t> raw((row + 1) * png.height + 1);
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, idat.data(), idat.size()) != Z_OK || size != (row + 1) * png.height) {
        return std::nullopt;
    }
    for (std::uint32_t y = 0; y < png.height; ++y) {
        const auto* r = raw.data() + y * (row + 1);
        // Only filter type 0 leaves the samples as they are; no other filter is undone here, so
        // such a row is refused.
        if (r[0] != 0) return std::nullopt;
        png.pixels.insert(png.pixels.end(), r + 1, r + 1 + row);
    }
    return png;
}

}  // namespace png_check
