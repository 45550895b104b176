/*
 * Compresses the pages one after another on the calling thread, each as its own zlib stream, and
 * adds up the output sizes while the output itself is overwritten. One strip buffer and one output
 * buffer serve all pages, so the extra memory does not grow with page height.
 */
#include "zlib_baseline.hpp"

#include <zlib.h>

#include <algorithm>

#include "media/pdf/pdf_page.hpp"

namespace pdf_build {

std::uint64_t zlib_compress_pages(const std::vector<media::pdf::RgbaPage>& scans, int level) {
    constexpr std::size_t strip_rows = 64;
    std::uint64_t total = 0;
    std::vector<std::uint8_t> strip;
    std::vector<std::uint8_t> out(1 << 20);
    for (const auto& scan : scans) {
        if (!scan.rgba || scan.width == 0 || scan.height == 0) continue;
        z_stream z{};
        if (deflateInit(&z, level) != Z_OK) continue;
        std::size_t row = std::size_t{scan.width} * 3;
        strip.resize(row * strip_rows);
        for (std::size_t y = 0; y < scan.height; y += strip_rows) {
            std::size_t rows = std::min<std::size_t>(strip_rows, scan.height - y);
            media::pdf::rgba_to_rgb(scan.rgba->data() + y * scan.width * 4, rows * scan.width, strip.data());
            z.next_in = strip.data();
            z.avail_in = static_cast<uInt>(rows * row);
            // The last strip must end the stream: a height of 150 gives strips of 64, 64 and 22
            // rows, and 128 + 22 == 150 selects Z_FINISH.
            int flush = y + rows == scan.height ? Z_FINISH : Z_NO_FLUSH;
            int rc;
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                rc = deflate(&z, flush);
                total += out.size() - z.avail_out;
            } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        }
        deflateEnd(&z);
    }
    return total;
}

}  // namespace pdf_build
