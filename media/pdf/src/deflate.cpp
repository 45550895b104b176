#include "media/pdf/deflate.hpp"

#include <libdeflate.h>

#include "handles/owned.hpp"
#include "mapped_buffer.hpp"

#include <algorithm>
#include <atomic>
#include <new>

namespace media::pdf {

namespace {

std::atomic<PictureCompressor> installed{nullptr};

// The finished stream leaves the scratch buffer this much at a time.
constexpr std::size_t kCopySlice = std::size_t{1} << 20;

}  // namespace

std::vector<std::uint8_t> deflate_zlib(std::span<const std::uint8_t> bytes) {
    const handles::Owned<libdeflate_compressor, libdeflate_free_compressor> compressor(
        libdeflate_alloc_compressor(pdf_deflate_level));
    if (!compressor) return {};
    try {
        // The bound is about as large as the input; the part of it that the stream does not
        // reach is never touched.
        MappedBuffer scratch(libdeflate_zlib_compress_bound(compressor.get(), bytes.size()));
        if (scratch.data() == nullptr) return {};
        std::size_t written = libdeflate_zlib_compress(compressor.get(), bytes.data(), bytes.size(),
                                                       scratch.data(), scratch.size());
        if (written == 0) return {};
        // Each slice copied out is given back at once, so the stream is never held twice over:
        // at the size of a page's stream, that would be as much again as the file's share of it.
        std::vector<std::uint8_t> stream;
        stream.reserve(written);
        for (std::size_t at = 0; at < written; at += kCopySlice) {
            const std::size_t end = std::min(written, at + kCopySlice);
            stream.insert(stream.end(), scratch.data() + at, scratch.data() + end);
            scratch.discard_front(end);
        }
        return stream;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

PictureCompressor picture_compressor() {
    PictureCompressor compressor = installed.load();
    return compressor != nullptr ? compressor : &deflate_zlib;
}

PictureCompressor install_picture_compressor(PictureCompressor compressor) {
    PictureCompressor before = installed.exchange(compressor);
    return before != nullptr ? before : &deflate_zlib;
}

}  // namespace media::pdf
