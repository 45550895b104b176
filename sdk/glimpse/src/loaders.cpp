#include "loaders.hpp"

#include <array>
#include <string_view>

namespace glimpse::detail {

category::Category category_of_source(VipsSource* source) {
    static constexpr std::array<std::string_view, 7> picture_readers = {
        "pngload_source", "jpegload_source", "gifload_source", "webpload_source",
        "tiffload_source", "heifload_source", "ppmload_source",
    };
    const char* reader = vips_foreign_find_load_source(source);
    if (reader == nullptr) {
        vips_error_clear();
        return category::Category::Other;
    }
    // The library answers with the reader's type name; its short name is the stable one.
    const char* nickname = vips_nickname_find(g_type_from_name(reader));
    if (nickname == nullptr) return category::Category::Other;
    const std::string_view name = nickname;
    if (name == "pdfload_source") return category::Category::Pdf;
    for (std::string_view allowed : picture_readers) {
        if (name == allowed) return category::Category::Image;
    }
    return category::Category::Other;
}

}  // namespace glimpse::detail
