#pragma once

// A decoded page as the scan and recognition jobs hand it to text recognition.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace media::ocr {

inline constexpr std::uint32_t max_page_side = 10000;
inline constexpr std::uint64_t max_page_pixels = 60000000;

// The size limits that recognition accepts (a side of exactly 10000 and exactly 60000000 pixels pass).
constexpr bool within_size_limits(std::uint64_t width, std::uint64_t height) {
    return width <= max_page_side && height <= max_page_side && width * height <= max_page_pixels;
}

enum class PageDecodeErrorKind {
    Invalid,     // not an image the codec reads, or its pixels are broken
    TooLarge,    // the header announces a page beyond the size limits; nothing was decoded
    Incomplete,  // fewer RGBA bytes than width x height x 4
};

struct PageDecodeError {
    PageDecodeErrorKind kind = PageDecodeErrorKind::Invalid;
    std::string message;  // the codec's error text for Invalid
};

// Immutable and cheap to copy; copies share the pixels. Safe to use from several threads.
class DecodedPage {
public:
    struct Impl;

    // Encoded image bytes: PNG, JPEG, TIFF or PNM, told by their leading bytes before any decoder
    // sees them; anything else is Invalid. The size in the header is checked before any pixel
    // is decoded; the page is decoded completely here.
    static std::expected<DecodedPage, PageDecodeError> from_encoded(std::span<const std::uint8_t> bytes);
    // 8-bit RGBA pixels row by row; the bytes are copied. A longer buffer is accepted.
    static std::expected<DecodedPage, PageDecodeError> from_rgba(std::span<const std::uint8_t> rgba,
                                                                 std::uint32_t width, std::uint32_t height);

    std::uint32_t width() const;
    std::uint32_t height() const;
    // The page as 8-bit RGBA, row by row (an opaque alpha is added when the page has none).
    std::expected<std::vector<std::uint8_t>, std::string> to_rgba() const;

    const Impl& impl() const { return *impl_; }
    explicit DecodedPage(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<const Impl> impl_;
};

}  // namespace media::ocr
