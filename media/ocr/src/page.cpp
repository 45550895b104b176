#include "media/ocr/page.hpp"

#include <cstring>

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
    VipsOperation* op = vips_operation_new(loader_of(*format));
    if (op == nullptr) {
        error = detail::take_error("the image format cannot be read");
        return nullptr;
    }
    VipsSource* source = vips_source_new_from_memory(bytes.data(), bytes.size());
    if (source == nullptr) {
        g_object_unref(op);
        error = detail::take_error("the image could not be read");
        return nullptr;
    }
    // Truncated or damaged pixels fail the decode instead of arriving as a half-grey page.
    g_object_set(op, "source", source, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
    g_object_unref(source);
    ImagePtr out;
    if (vips_object_build(VIPS_OBJECT(op)) == 0) {
        VipsImage* image = nullptr;
        g_object_get(op, "out", &image, nullptr);
        out.reset(image);
    } else {
        error = detail::take_error("the image could not be read");
    }
    vips_object_unref_outputs(VIPS_OBJECT(op));
    g_object_unref(op);
    return out;
}

}  // namespace

std::expected<DecodedPage, PageDecodeError> DecodedPage::from_encoded(std::span<const std::uint8_t> bytes) {
    if (!detail::vips_ready()) return std::unexpected(invalid("the image library could not start"));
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
    if (!detail::vips_ready()) return std::unexpected(invalid("the image library could not start"));
    const std::uint64_t needed = static_cast<std::uint64_t>(width) * height * 4;
    if (rgba.size() < needed) return std::unexpected(PageDecodeError{PageDecodeErrorKind::Incomplete, {}});
    if (width == 0 || height == 0) return std::unexpected(invalid("the image has no pixels"));
    if (width > INT32_MAX || height > INT32_MAX) {
        return std::unexpected(PageDecodeError{PageDecodeErrorKind::TooLarge, "the image is too large"});
    }
    ImagePtr image(vips_image_new_from_memory_copy(rgba.data(), needed, static_cast<int>(width),
                                                   static_cast<int>(height), 4, VIPS_FORMAT_UCHAR));
    if (!image) return std::unexpected(invalid(detail::take_error("the pixels could not be copied")));
    image->Type = VIPS_INTERPRETATION_sRGB;
    return DecodedPage(std::make_shared<Impl>(std::move(image)));
}

std::uint32_t DecodedPage::width() const { return static_cast<std::uint32_t>(vips_image_get_width(impl_->image.get())); }

std::uint32_t DecodedPage::height() const {
    return static_cast<std::uint32_t>(vips_image_get_height(impl_->image.get()));
}

std::expected<std::vector<std::uint8_t>, std::string> DecodedPage::to_rgba() const {
    VipsImage* in = impl_->image.get();
    VipsImage* srgb = nullptr;
    if (vips_colourspace(in, &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
        return std::unexpected(detail::take_error("the image cannot be shown in colour"));
    }
    ImagePtr srgb_owned(srgb);
    ImagePtr current = std::move(srgb_owned);
    if (vips_image_get_format(current.get()) != VIPS_FORMAT_UCHAR) {
        VipsImage* cast = nullptr;
        if (vips_cast_uchar(current.get(), &cast, nullptr) != 0) {
            return std::unexpected(detail::take_error("the image cannot be converted"));
        }
        current.reset(cast);
    }
    const int bands = vips_image_get_bands(current.get());
    if (bands == 3) {
        VipsImage* joined = nullptr;
        if (vips_bandjoin_const1(current.get(), &joined, 255.0, nullptr) != 0) {
            return std::unexpected(detail::take_error("the image cannot be converted"));
        }
        current.reset(joined);
    } else if (bands > 4) {
        VipsImage* cut = nullptr;
        if (vips_extract_band(current.get(), &cut, 0, "n", 4, nullptr) != 0) {
            return std::unexpected(detail::take_error("the image cannot be converted"));
        }
        current.reset(cut);
    } else if (bands != 4) {
        return std::unexpected(std::string("the image cannot be converted"));
    }
    std::size_t size = 0;
    void* data = vips_image_write_to_memory(current.get(), &size);
    if (data == nullptr) return std::unexpected(detail::take_error("the image pixels could not be read"));
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    g_free(data);
    return out;
}

}  // namespace media::ocr
