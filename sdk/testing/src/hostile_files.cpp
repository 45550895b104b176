/*
 * Builds files that are small on disk and large once read. The PDF and the PNG each hand a block
 * of at least 65536 bytes to zlib_of_repeats, which compresses a few copies and duplicates the
 * result for the rest; the sparse file gets its length from ftruncate. Failed writes and sizes
 * that cannot be built throw.
 */
#include "pagewell/testing/hostile_files.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "handles/unique_fd.hpp"
#include "pagewell/testing/one_page_pdf.hpp"

namespace pagewell::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A zlib stream of `block` repeated `count` times, made without compressing every copy: once
// the window holds only earlier copies, each further copy compresses to the same bytes, so
// those bytes are repeated instead.
Bytes zlib_of_repeats(const Bytes& block, std::uint64_t count) {
    // A block this large overfills the 32 KB window, so from the third copy on the compressor sees
    // nothing but earlier copies. A count of at least 4 also keeps `count - 2` below from wrapping
    // around.
    if (block.size() < 65536 || count < 4) throw std::invalid_argument("block too small to repeat");
    z_stream z{};
    // Negative window bits give raw deflate, without header or checksum. Both are added by hand
    // below, because the checksum must cover all `count` copies and not just the few fed here.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    auto feed = [&z, &block](int flush) {
        Bytes out(deflateBound(&z, static_cast<uLong>(block.size())) + 64);
        z.next_in = const_cast<Bytef*>(block.data());
        z.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(block.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        if (deflate(&z, flush) == Z_STREAM_ERROR || z.avail_in != 0) throw std::runtime_error("deflate");
        out.resize(out.size() - z.avail_out);
        return out;
    };
    // A sync flush ends each copy on a byte boundary, so its bytes can be repeated whole, yet
    // keeps the window, so later copies can refer back to earlier ones.
    const Bytes first = feed(Z_SYNC_FLUSH);
    const Bytes second = feed(Z_SYNC_FLUSH);
    const Bytes steady = feed(Z_SYNC_FLUSH);
    // The fourth copy is compared and then dropped; it shows that the output has settled before
    // `steady` is repeated.
    if (feed(Z_SYNC_FLUSH) != steady) throw std::runtime_error("the repeated block does not compress alike");
    const Bytes end = feed(Z_FINISH);
    deflateEnd(&z);

    Bytes out;
    out.reserve(first.size() + second.size() + steady.size() * (count - 2) + end.size() + 6);
    out.push_back(0x78);  // zlib header: deflate, 32 KB window
    out.push_back(0x01);
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    // For a count of 5 the stream is first, second, three times steady, then end.
    for (std::uint64_t i = 2; i < count; ++i) out.insert(out.end(), steady.begin(), steady.end());
    out.insert(out.end(), end.begin(), end.end());
    const uLong one = adler32(1, block.data(), static_cast<uInt>(block.size()));
    uLong sum = one;
    // Derives the checksum of the whole from that of one block, without running over the unpacked
    // data.
    for (std::uint64_t i = 1; i < count; ++i) sum = adler32_combine(sum, one, static_cast<z_off_t>(block.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(sum >> shift));
    return out;
}

void write_all(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The length counts the data alone, while the CRC covers the type and the data. Both go out high
// byte first.
void append_chunk(std::string& png, const char* type, const Bytes& data) {
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(data.size() >> shift);
    std::string body(type, 4);
    body.append(data.begin(), data.end());
    png += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(crc >> shift);
}

}  // namespace

void write_expanding_pdf(const std::filesystem::path& file, std::uint64_t unpacked_bytes) {
    // Page-sized fills, drawn again and again.
    const std::string fill = "0.5 g 20 20 560 800 re f\n";
    Bytes block;
    while (block.size() < 65536) block.insert(block.end(), fill.begin(), fill.end());
    // The block is 2622 fills of 25 bytes, 65550 in all. Asking for 1000000 bytes gives 15 copies,
    // 983250 bytes; small requests are raised to 4 copies.
    const Bytes content = zlib_of_repeats(block, std::max<std::uint64_t>(4, unpacked_bytes / block.size()));

    write_all(file, one_page_pdf(600, 840, std::string(content.begin(), content.end()), " /Filter /FlateDecode"));
}

void write_sparse_file(const std::filesystem::path& file, const std::string& head, std::uint64_t size) {
    write_all(file, head);
    const handles::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd) throw std::runtime_error("cannot open " + file.string());
    // Extends the file without writing the zeros. A `size` below the length of `head` would cut
    // the head short.
    if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
        throw std::runtime_error("cannot extend " + file.string());
    }
}

void write_deep_png(const std::filesystem::path& file, std::uint32_t side) {
    std::string png = "\x89PNG\r\n\x1a\n";
    Bytes header;
    for (std::uint32_t v : {side, side}) {
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    header.insert(header.end(), {16, 6, 0, 0, 0});  // 16 bits a sample, RGBA, not interlaced
    append_chunk(png, "IHDR", header);
    // Each row: filter byte 0 and eight zero bytes a pixel. Rows are grouped so that a group is
    // large enough to repeat.
    const std::size_t row = 1 + std::size_t{side} * 8;
    // A side of 1024 has rows of 8193 bytes, so 8 rows make a block and 128 copies the image. A
    // side of 1000 needs 16 rows a block and is refused, as 16 does not divide it; a side of 128
    // gives only 2 copies, which zlib_of_repeats refuses.
    std::uint32_t rows_a_block = 1;
    while (row * rows_a_block < 65536) rows_a_block *= 2;
    if (side % rows_a_block != 0) throw std::invalid_argument("side must be a multiple of the row group");
    append_chunk(png, "IDAT", zlib_of_repeats(Bytes(row * rows_a_block, 0), side / rows_a_block));
    append_chunk(png, "IEND", {});
    write_all(file, png);
}

}  // namespace pagewell::testing
