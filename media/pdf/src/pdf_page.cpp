/*
 * Converts RGBA scans to RGB pages without checking sizes against pixels; unusable pages stay in
 * the list, so positions match the input.
 */
#include "media/pdf/pdf_page.hpp"

namespace media::pdf {

std::size_t rgb_length_of(const RgbaPage& scan) {
    if (!scan.rgba) return 0;
    // Dividing first drops an incomplete group at the end: 10 bytes hold two pixels and give 6.
    return scan.rgba->size() / 4 * 3;
}

void rgba_to_rgb(const std::uint8_t* rgba, std::size_t count, std::uint8_t* out) {
    for (std::size_t p = 0; p < count; ++p) {
        out[0] = rgba[0];
        out[1] = rgba[1];
        out[2] = rgba[2];
        rgba += 4;
        out += 3;
    }
}

std::vector<PdfPage> pdf_pages_from_scans(const std::vector<RgbaPage>& scans) {
    std::vector<PdfPage> pages;
    pages.reserve(scans.size());
    for (const auto& scan : scans) {
        PdfPage page;
        page.rgb.resize(rgb_length_of(scan));
        // An empty result also covers a scan without a buffer, whose pointer must not be followed.
        if (!page.rgb.empty()) rgba_to_rgb(scan.rgba->data(), page.rgb.size() / 3, page.rgb.data());
        page.text = scan.text.value_or(std::string{});
        page.width = scan.width;
        page.height = scan.height;
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace media::pdf
