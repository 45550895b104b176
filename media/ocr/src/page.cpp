#include "media/ocr/page.hpp"

#include <cstring>

#include "media/vips/rgba.hpp"
#include "media/vips/start.hpp"
#include "page_format.hpp"
#include "vips_support.hpp"

namespace media::ocr {
namespace {

using detail::ImagePtr;

PageDecodeError invalid(std::string message) { return {PageDecodeErrorKind::Invalid, std::move(message)}; }

const char* loader_of(detail::PageFormat format) {
    switch (format) {
        case detail::PageFormat::Png: return "pngload_source";
        case detail::PageFormat::Jpeg: return "jpegload_source";
        case detail::PageFormat::Tiff: return "tiffload_source";
        case detail::PageFormat::Pnm: return "ppmload_source";
    }
    return nullptr;
}

// Only the loader of the format the leading bytes name ever sees the bytes: asking the image
// library to find one would hand them to every loader it has, including those for PDF, SVG
// and the formats it reads through external converters.
// The loader is built directly instead of through the operation cache: the cache keys a memory
// buffer by its address, so a later page at a reused address could get this page's pixels back.
ImagePtr load_uncached(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto format = detail::page_format(bytes);
    if (!format) {
        error = "the image is not PNG, JPEG, TIFF or PNM";
        return nullptr;
    }
    handles::GObjectPtr<VipsOperation> op(vips_operation_new(loader_of(*format)));
    if (!op) {
        error = detail::take_error("the image format cannot be read");
        return nullptr;
    }
    const media::vips::SourcePtr source(vips_source_new_from_memory(bytes.data(), bytes.size()));
    if (!source) {
        error = detail::take_error("the image could not be read");
        return nullptr;
    }
    // Truncated or damaged pixels fail the decode instead of arriving as a half-grey page.
    g_object_set(op.get(), "source", source.get(), "access", VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_TRUNCATED,
                 nullptr);
    ImagePtr out;
    if (vips_object_build(VIPS_OBJECT(op.get())) == 0) {
        VipsImage* image = nullptr;
        g_object_get(op.get(), "out", &image, nullptr);
        out.reset(image);
    } else {
        error = detail::take_error("the image could not be read");
    }
    vips_object_unref_outputs(VIPS_OBJECT(op.get()));
    return out;
}

}  // namespace

std::expected<DecodedPage, PageDecodeError> DecodedPage::from_encoded(std::span<const std::uint8_t> bytes) {
    if (!media::vips::started()) return std::unexpected(invalid("the image library could not start"));
    if (bytes.empty()) return std::unexpected(invalid("the image is empty"));
    std::string error;
    ImagePtr header = load_uncached(bytes, error);
    if (!header) return std::unexpected(invalid(error));
    // Only the header has been read so far; a hostile size is refused before any pixel exists.
    const auto w = static_cast<std::uint64_t>(vips_image_get_width(header.get()));
    const auto h = static_cast<std::uint64_t>(vips_image_get_height(header.get()));
    if (!within_size_limits(w, h)) {
        return std::unexpected(PageDecodeError{PageDecodeErrorKind::TooLarge, "the image is too large"});
    }
    ImagePtr decoded(vips_image_copy_memory(header.get()));
    if (!decoded) return std::unexpected(invalid(detail::take_error("the image pixels could not be read")));
    return DecodedPage(std::make_shared<Impl>(std::move(decoded)));
}

std::expected<DecodedPage, PageDecodeError> DecodedPage::from_rgba(std::span<const std::uint8_t> rgba,
                                                                   std::uint32_t width, std::uint32_t height) {
    if (!media::vips::started()) return std::unexpected(invalid("the image library could not start"));
    const std::uint64_t needed = static_cast<std::uint64_t>(width) * height * 4;
    if (rgba.size() < needed) return std::unexpected(PageDecodeError{PageDecodeErrorKind::Incomplete, {}});
    if (width == 0 || height == 0) return std::unexpected(invalid("the image has no pixels"));
    if (width > INT32_MAX || height > INT32_MAX) {
        return std::unexpected(PageDecodeError{PageDecodeErrorKind::TooLarge, "the image is too large"});
    }
    ImagePtr image = media::vips::rgba_copy(rgba, static_cast<int>(width), static_cast<int>(height));
    if (!image) return std::unexpected(invalid(detail::take_error("the pixels could not be copied")));
    return DecodedPage(std::make_shared<Impl>(std::move(image)));
}

std::uint32_t DecodedPage::width() const { return static_cast<std::uint32_t>(vips_image_get_width(impl_->image.get())); }

std::uint32_t DecodedPage::height() const {
    return static_cast<std::uint32_t>(vips_image_get_height(impl_->image.get()));
}

std::expected<std::vector<std::uint8_t>, std::string> DecodedPage::to_rgba() const {
    auto rgba = media::vips::as_rgba(impl_->image.get());
    if (!rgba) {
        return std::unexpected(detail::take_error(rgba.error() == media::vips::RgbaFailure::Colour
                                                      ? "the image cannot be shown in colour"
                                                      : "the image cannot be converted"));
    }
    auto pixels = media::vips::pixels_of(rgba->get());
    if (!pixels) return std::unexpected(detail::take_error("the image pixels could not be read"));
    return std::move(*pixels);
}

}  // namespace media::ocr
