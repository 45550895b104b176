/*
 * Copies a finished library image into memory that the preview owns, once its sides and byte count
 * agree. An empty result can leave error text in the library, so callers follow it with
 * drop_error().
 */
#include "vips_session.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "media/vips/rgba.hpp"

namespace glimpse::detail {

void drop_error() { vips_error_clear(); }

std::optional<hostops::printing::PreviewImage> to_preview(VipsImage* image) {
    auto rgba = media::vips::as_rgba(image);
    if (!rgba) return std::nullopt;

    const int w = vips_image_get_width(rgba->get());
    const int h = vips_image_get_height(rgba->get());
    if (w <= 0 || h <= 0) return std::nullopt;
    // Widened first: 30000 x 30000 x 4 is 3.6 billion, too much for an int.
    const std::uint64_t expected = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4u;
    if (expected > std::numeric_limits<std::size_t>::max()) return std::nullopt;

    auto pixels = media::vips::pixels_of(rgba->get());
    if (!pixels || pixels->size() != expected) return std::nullopt;
    return hostops::printing::PreviewImage{std::make_shared<const std::vector<std::uint8_t>>(std::move(*pixels)),
                                           static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

}  // namespace glimpse::detail
