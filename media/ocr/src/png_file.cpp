#include "png_file.hpp"

#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "parallel.hpp"

// The engine reads a PNG about as fast whether its rows are deflated or stored, but deflating
// a 600 dpi page costs a hundred milliseconds or more on one core, while stored rows are only
// copied, on several cores at once. So the file holds the rows as they are, each with filter
// byte 0, in stored deflate blocks of at most 65535 bytes: a valid zlib stream of 35 MB for an
// A4 page at 600 dpi, which lives only while the engine reads it.
namespace media::ocr::detail {
namespace {

constexpr std::size_t block_payload = 65535;
constexpr std::size_t block_header = 5;
constexpr std::size_t blocks_per_piece = 16;  // about 1 MB written by one thread at a time
constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 2> zlib_header = {0x78, 0x01};  // deflate, 32K window, fastest

void put_u32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t crc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    return libdeflate_crc32(crc, data, size);
}

std::string system_message(int e) { return std::error_code(e, std::generic_category()).message(); }

// The whole of `data` at `offset`, however many calls that takes; 0 or the error number.
int write_at(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return 0;
}

// The rows as the zlib stream holds them: a filter byte 0 before each row's pixels.
class RawRows {
public:
    explicit RawRows(const GrayImage& image) : image_(image), row_(static_cast<std::size_t>(image.width) + 1) {}
    std::size_t size() const { return row_ * image_.height; }

    // Bytes [begin, begin + n) of the stream into `out`.
    void copy(std::size_t begin, std::size_t n, std::uint8_t* out) const {
        while (n > 0) {
            const std::size_t row = begin / row_;
            std::size_t column = begin % row_;
            if (column == 0) {
                *out++ = 0;
                ++begin;
                --n;
                continue;
            }
            const std::size_t take = std::min(n, row_ - column);
            std::memcpy(out, image_.pixels.data() + row * image_.width + (column - 1), take);
            out += take;
            begin += take;
            n -= take;
        }
    }

private:
    const GrayImage& image_;
    std::size_t row_;
};

struct Piece {
    std::uint32_t adler = 1;  // of its rows' bytes
    std::uint32_t crc = 0;    // of its stored blocks as written
    std::size_t raw = 0;      // bytes of rows
    std::size_t written = 0;  // bytes in the file
    int error = 0;
};

}  // namespace

std::expected<void, std::string> write_stored_png(int fd, const GrayImage& image) {
    if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t{image.width} * image.height) {
        return std::unexpected(std::string("the page has no pixels"));
    }
    const RawRows rows(image);
    const std::size_t raw = rows.size();
    const std::size_t blocks = (raw + block_payload - 1) / block_payload;
    const std::size_t stream = zlib_header.size() + blocks * block_header + raw + 4;  // the Adler-32 last
    if (stream > 0x7FFFFFFFu) return std::unexpected(std::string("the page is too large for a PNG"));

    std::vector<std::uint8_t> head(signature.begin(), signature.end());
    auto chunk_start = [&head](const char* type, std::uint32_t length) {
        const std::size_t at = head.size();
        head.resize(at + 8);
        put_u32(head.data() + at, length);
        std::memcpy(head.data() + at + 4, type, 4);
    };
    chunk_start("IHDR", 13);
    const std::size_t ihdr = head.size();
    head.resize(ihdr + 13 + 4);
    put_u32(head.data() + ihdr, image.width);
    put_u32(head.data() + ihdr + 4, image.height);
    const std::uint8_t depth_and_kind[5] = {8, 0, 0, 0, 0};  // 8-bit grey, deflate, no filter choice, no interlace
    std::memcpy(head.data() + ihdr + 8, depth_and_kind, 5);
    put_u32(head.data() + ihdr + 13, crc(0, head.data() + ihdr - 4, 4 + 13));
    chunk_start("IDAT", static_cast<std::uint32_t>(stream));
    const std::size_t idat_type = head.size() - 4;
    head.insert(head.end(), zlib_header.begin(), zlib_header.end());
    std::uint32_t idat_crc = crc(0, head.data() + idat_type, 4 + zlib_header.size());
    if (const int e = write_at(fd, head.data(), head.size(), 0)) return std::unexpected(system_message(e));

    // Each piece is a run of whole blocks, so where it lands in the file is known beforehand.
    const std::size_t pieces = (blocks + blocks_per_piece - 1) / blocks_per_piece;
    std::vector<Piece> done(pieces);
    const auto first_block_at = static_cast<off_t>(head.size());
    parallel_for(pieces, 8, [&](std::size_t p) {
        const std::size_t first = p * blocks_per_piece;
        const std::size_t last = std::min(blocks, first + blocks_per_piece);
        const std::size_t raw_begin = first * block_payload;
        const std::size_t raw_end = std::min(raw, last * block_payload);
        Piece& piece = done[p];
        piece.raw = raw_end - raw_begin;
        piece.written = (last - first) * block_header + piece.raw;
        PixelBuffer bytes(piece.written);  // every byte is written below; none is zeroed first
        std::uint8_t* out = bytes.data();
        for (std::size_t b = first; b < last; ++b) {
            const std::size_t begin = b * block_payload;
            const auto n = static_cast<std::uint16_t>(std::min(block_payload, raw - begin));
            const auto inverted = static_cast<std::uint16_t>(~n);
            out[0] = b + 1 == blocks ? 1 : 0;  // final block flag, stored type
            out[1] = static_cast<std::uint8_t>(n);
            out[2] = static_cast<std::uint8_t>(n >> 8);
            out[3] = static_cast<std::uint8_t>(inverted);
            out[4] = static_cast<std::uint8_t>(inverted >> 8);
            rows.copy(begin, n, out + block_header);
            piece.adler = libdeflate_adler32(piece.adler, out + block_header, n);
            out += block_header + n;
        }
        piece.crc = crc(0, bytes.data(), bytes.size());
        const off_t at = first_block_at + static_cast<off_t>(first * block_header + raw_begin);
        piece.error = write_at(fd, bytes.data(), bytes.size(), at);
    });

    uLong adler = 1;
    off_t end = first_block_at;
    for (const Piece& piece : done) {
        if (piece.error != 0) return std::unexpected(system_message(piece.error));
        adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.raw));
        idat_crc = static_cast<std::uint32_t>(crc32_combine(idat_crc, piece.crc, static_cast<z_off_t>(piece.written)));
        end += static_cast<off_t>(piece.written);
    }
    std::array<std::uint8_t, 4 + 4 + 12> tail{};
    put_u32(tail.data(), static_cast<std::uint32_t>(adler));
    idat_crc = crc(idat_crc, tail.data(), 4);
    put_u32(tail.data() + 4, idat_crc);
    put_u32(tail.data() + 8, 0);
    std::memcpy(tail.data() + 12, "IEND", 4);
    put_u32(tail.data() + 16, crc(0, tail.data() + 12, 4));
    if (const int e = write_at(fd, tail.data(), tail.size(), end)) return std::unexpected(system_message(e));
    return {};
}

}  // namespace media::ocr::detail
