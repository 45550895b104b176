/*
 * Writes a picture as a PNG byte stream: signature, IHDR, IDAT chunks and IEND. encode_png feeds
 * the rows to one zlib stream, and whenever its pump step yields compressed bytes they go out
 * through chunk as an IDAT of their own. The chunks must keep this order, and the IDAT data only
 * makes sense joined together, since it is one stream.
 */
#include "png_writer.hpp"

#include <zlib.h>

#include <array>
#include <string_view>

namespace hostops::printing::detail {

namespace {

// Most significant byte first, as PNG wants: 300 is written as 00 00 01 2C.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t size) {
    put32(out, static_cast<std::uint32_t>(size));
    // Marks the place after the length, because the checksum covers the type and the data but not
    // the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, Z_NULL, 0);
    // crc32 takes a 32-bit length; IDAT is written in pieces well below that.
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(const PageImage& image) {
    if (image.width == 0 || image.height == 0 || (image.channels != 1 && image.channels != 3)) {
        return std::unexpected("empty picture");
    }
    const std::size_t row = static_cast<std::size_t>(image.width) * image.channels;
    if (image.pixels.size() < row * image.height) return std::unexpected("picture smaller than its size");

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, image.width);
    put32(header, image.height);
    header.push_back(8);                                // bits per sample
    header.push_back(image.channels == 3 ? 2 : 0);      // RGB or gray
    header.insert(header.end(), {0, 0, 0});             // deflate, adaptive filter, no interlace
    chunk(out, "IHDR", header.data(), header.size());

    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return std::unexpected("compressor failed");
    std::vector<std::uint8_t> compressed(1 << 16);
    // One byte more than a row, for the filter type PNG puts before each row.
    std::vector<std::uint8_t> line(row + 1);
    bool failed = false;
    // Calls deflate until it leaves room in the output buffer, as a full buffer may mean more is
    // waiting. Z_BUF_ERROR then only says nothing was left, so just Z_STREAM_ERROR counts as
    // failure.
    const auto pump = [&](int flush) {
        do {
            z.next_out = compressed.data();
            z.avail_out = static_cast<uInt>(compressed.size());
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                failed = true;
                return;
            }
            const std::size_t produced = compressed.size() - z.avail_out;
            if (produced) chunk(out, "IDAT", compressed.data(), produced);
        } while (z.avail_out == 0);
    };
    for (std::uint32_t y = 0; y < image.height && !failed; ++y) {
        line[0] = 0;  // no filter
        const std::uint8_t* src = image.pixels.data() + y * row;
        std::copy(src, src + row, line.begin() + 1);
        z.next_in = line.data();
        z.avail_in = static_cast<uInt>(line.size());
        pump(Z_NO_FLUSH);
    }
    // The input is used up by now; this writes out what zlib still holds and ends the stream.
    if (!failed) pump(Z_FINISH);
    deflateEnd(&z);
    if (failed) return std::unexpected("compressor failed");
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace hostops::printing::detail
