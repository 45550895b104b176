#include "file_head.hpp"
#include "loaders.hpp"
#include "media/vips/start.hpp"
#include "render.hpp"
#include "vips_session.hpp"

namespace glimpse::detail {
namespace {

std::optional<hostops::printing::PreviewImage> failed() {
    drop_error();
    return std::nullopt;
}

bool agrees(Format format, category::Category category) {
    if (category == category::Category::Pdf) return format == Format::Pdf;
    if (category == category::Category::Image) return format == Format::Png || format == Format::Jpeg;
    return false;
}

}  // namespace

std::optional<hostops::printing::PreviewImage> render_picture(const std::filesystem::path& path,
                                                              category::Category category, std::uint32_t size) {
    if (!media::vips::started()) return std::nullopt;
    auto file = RegularFile::open(path);
    if (!file) return std::nullopt;
    auto head = file->read_head(sniff_bytes);
    if (!head) return std::nullopt;
    // The content must agree with the category: a caller's word never opens another reader.
    const Format format = format_of(*head);
    if (!agrees(format, category)) return std::nullopt;

    // The library keeps its own duplicate of the descriptor, and names the source by object, not
    // by path: a document changed since its last preview is read afresh.
    SourcePtr source(vips_source_new_from_descriptor(file->descriptor()));
    if (!source) return failed();
    ImagePtr fitted;
    switch (format) {
        case Format::Pdf: fitted = fit_pdf_page(source.get(), size); break;
        case Format::Png: fitted = fit_png(source.get(), size); break;
        case Format::Jpeg: fitted = fit_jpeg(source.get(), size); break;
        case Format::Unknown: break;
    }
    if (!fitted) return failed();
    auto preview = to_preview(fitted.get());
    if (!preview) return failed();
    if (preview->width > size || preview->height > size) return std::nullopt;
    return preview;
}

}  // namespace glimpse::detail
