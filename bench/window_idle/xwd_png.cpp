// Writes the screen of a virtual display (the XWD file that Xvfb -fbdir keeps up to date) as a
// PNG. Only the screens the benchmarks start are read: TrueColor in 32-bit pixels.
//
//   xwd_png XWD_FILE PNG_FILE

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t big_endian(const std::vector<unsigned char>& data, std::size_t at) {
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) | (std::uint32_t{data[at + 2]} << 8) |
           data[at + 3];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xwd_png XWD_FILE PNG_FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 100) return 1;
    // The header: 25 big-endian words, then the window name, then the colour map.
    const std::uint32_t header_size = big_endian(data, 0);
    const std::uint32_t width = big_endian(data, 16);
    const std::uint32_t height = big_endian(data, 20);
    const std::uint32_t byte_order = big_endian(data, 28);
    const std::uint32_t bits_per_pixel = big_endian(data, 44);
    const std::uint32_t bytes_per_line = big_endian(data, 48);
    const std::uint32_t colours = big_endian(data, 76);
    const std::size_t start = std::size_t{header_size} + 12 * std::size_t{colours};
    if (bits_per_pixel != 32 || width == 0 || height == 0 || width > 16384 || height > 16384 ||
        start + std::size_t{bytes_per_line} * height > data.size() || bytes_per_line < 4 * width) {
        std::fprintf(stderr, "xwd_png: not a 32-bit screen this reads\n");
        return 1;
    }
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    unsigned char* pixels = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char* from = data.data() + start + std::size_t{y} * bytes_per_line;
        auto* to = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        for (std::uint32_t x = 0; x < width; ++x, from += 4) {
            // Least significant byte first: blue, green, red; else the other way round.
            const bool lsb_first = byte_order == 0;
            const std::uint32_t r = lsb_first ? from[2] : from[1];
            const std::uint32_t g = lsb_first ? from[1] : from[2];
            const std::uint32_t b = lsb_first ? from[0] : from[3];
            to[x] = (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(out);
    const bool written = cairo_surface_write_to_png(out, argv[2]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    return written ? 0 : 1;
}
