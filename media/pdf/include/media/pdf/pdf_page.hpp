#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media::pdf {

// One page as the writer takes it.
struct PdfPage {
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows from the top
    std::string text;               // recognised text, untrimmed; may be empty
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One scanned page as the caller hands it over: its pixels (shared, never changed here) and its
// recognised text, if any.
struct RgbaPage {
    std::shared_ptr<const std::vector<std::uint8_t>> rgba;  // width * height * 4 bytes, row by row
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<std::string> text;
};

// One page per scanned page, in order: alpha dropped over whole 4-byte groups, the text copied
// (empty when there is none), sizes copied.
std::vector<PdfPage> pdf_pages_from_scans(const std::vector<RgbaPage>& scans);

// Length of the RGB buffer that pdf_pages_from_scans gives this page.
std::size_t rgb_length_of(const RgbaPage& scan);

// Writes pixels first..first+count of an RGBA buffer as RGB into out (3 * count bytes).
void rgba_to_rgb(const std::uint8_t* rgba, std::size_t count, std::uint8_t* out);

}  // namespace media::pdf
