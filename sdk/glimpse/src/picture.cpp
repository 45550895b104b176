#include <algorithm>

#include "file_head.hpp"
#include "loaders.hpp"
#include "render.hpp"
#include "vips_session.hpp"

namespace glimpse::detail {
namespace {

std::optional<hostops::printing::PreviewImage> failed() {
    drop_error();
    return std::nullopt;
}

}  // namespace

std::optional<hostops::printing::PreviewImage> render_picture(const std::filesystem::path& path,
                                                              category::Category category, std::uint32_t size) {
    if (!vips_ready()) return std::nullopt;
    auto file = RegularFile::open(path);
    if (!file) return std::nullopt;
    // The library keeps its own duplicate of the descriptor, and names the source by object, not
    // by path: a document changed since its last preview is read afresh.
    SourcePtr source(vips_source_new_from_descriptor(file->descriptor()));
    if (!source) return failed();
    // The reader must agree with the category: a caller's word never opens another reader.
    if (category_of_source(source.get()) != category) return failed();

    if (category == category::Category::Image) {
        // Only the header is read here; a hostile size is refused before any pixel is decoded.
        ImagePtr header(vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
        if (!header) return failed();
        const auto w = static_cast<std::uint64_t>(std::max(0, vips_image_get_width(header.get())));
        const auto h = static_cast<std::uint64_t>(std::max(0, vips_image_get_height(header.get())));
        if (w == 0 || h == 0 || w * h > max_picture_pixels) return failed();
    }

    // Shrink-on-load: JPEG decodes at a fraction of its size, a PDF page is drawn at the scale of
    // the preview, other pictures are reduced strip by strip as they stream in. A picture is
    // never enlarged; a PDF page is drawn at whatever scale fits, since its detail is real.
    const VipsSize fit = category == category::Category::Pdf ? VIPS_SIZE_BOTH : VIPS_SIZE_DOWN;
    VipsImage* thumb = nullptr;
    if (vips_thumbnail_source(source.get(), &thumb, static_cast<int>(size), "height", static_cast<int>(size),
                              "size", fit, "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr) != 0) {
        return failed();
    }
    ImagePtr owned(thumb);
    auto preview = to_preview(owned.get());
    if (!preview) return failed();
    if (preview->width > size || preview->height > size) return std::nullopt;
    return preview;
}

}  // namespace glimpse::detail
