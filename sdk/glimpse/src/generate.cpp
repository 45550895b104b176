#include "glimpse/generate.hpp"

#include <algorithm>

#include "render.hpp"

namespace glimpse::generate {

// Far beyond any preview; keeps every size computation well inside the library's int sizes.
constexpr std::uint32_t max_size = 8192;

std::optional<PreviewImage> generate(const Source& source, category::Category category, std::uint32_t size) {
    if (size == 0) return std::nullopt;
    size = std::min(size, max_size);
    switch (category) {
        case category::Category::Pdf:
        case category::Category::Image: return detail::render_picture(source.path, category, size);
        case category::Category::PlainText: return detail::render_text(source.path, size);
        case category::Category::Other: break;
    }
    return std::nullopt;
}

}  // namespace glimpse::generate
