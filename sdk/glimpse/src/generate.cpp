#include "glimpse/generate.hpp"

#include <algorithm>

#include "helper_run.hpp"
#include "render.hpp"

namespace glimpse::generate {

// Far beyond any preview; keeps every size computation well inside the library's int sizes.
constexpr std::uint32_t max_size = 8192;

std::optional<PreviewImage> generate(const Source& source, category::Category category, std::uint32_t size,
                                     std::stop_token stop) {
    if (size == 0) return std::nullopt;
    size = std::min(size, max_size);
    switch (category) {
        case category::Category::Pdf:
        case category::Category::Image: return detail::render_in_helper(source.path, category, size, std::move(stop));
        case category::Category::PlainText: return detail::render_text(source.path, size);
        case category::Category::Other: break;
    }
    return std::nullopt;
}

}  // namespace glimpse::generate
