#include "glimpse/category.hpp"

#include <array>
#include <string_view>

#include "file_head.hpp"

namespace glimpse::category {
namespace {

Category by_extension(const std::filesystem::path& path, bool binary) {
    static constexpr std::array<std::string_view, 4> picture_extensions = {"png", "jpg", "jpeg", "jpe"};
    const std::string ext = detail::extension_of(path);
    if (ext == "pdf") return Category::Pdf;
    for (std::string_view e : picture_extensions) {
        if (ext == e) return Category::Image;
    }
    if (!binary && (ext == "txt" || ext == "text")) return Category::PlainText;
    return Category::Other;
}

}  // namespace

Category category_for_path(const std::filesystem::path& path) {
    auto file = detail::RegularFile::open(path);
    if (!file) return Category::Other;
    auto head = file->read_head(detail::sniff_bytes);
    if (!head) return Category::Other;

    switch (detail::format_of(*head)) {
        case detail::Format::Pdf: return Category::Pdf;
        case detail::Format::Png:
        case detail::Format::Jpeg: return Category::Image;
        case detail::Format::Unknown: break;
    }
    // An empty file's content decides nothing: it is not text any more than a PDF, and a file
    // named as a PDF with nothing in it must not pass for an empty page.
    if (!head->empty() && detail::looks_like_text(*head, head->size() == detail::sniff_bytes))
        return Category::PlainText;
    // The content did not decide; the name says what the file claims to be, and drawing it
    // will tell whether that was true.
    return by_extension(path, detail::has_nul(*head));
}

}  // namespace glimpse::category
