#include "vips_session.hpp"

#include <cstdint>
#include <limits>
#include "media/vips/start.hpp"
#include <vector>

namespace glimpse::detail {

bool vips_ready() { return media::vips::started(); }

void drop_error() { vips_error_clear(); }

namespace {

// Replaces `current` by what `step` made of it; false (and `current` unchanged) on failure.
template <typename Step>
bool apply(ImagePtr& current, Step step) {
    VipsImage* out = nullptr;
    if (step(current.get(), &out) != 0) return false;
    current.reset(out);
    return true;
}

}  // namespace

std::optional<hostops::printing::PreviewImage> to_preview(VipsImage* image) {
    ImagePtr current(image);
    g_object_ref(image);  // `current` owns one reference of its own; the caller keeps theirs

    if (!apply(current, [](VipsImage* in, VipsImage** out) {
            return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
        })) {
        return std::nullopt;
    }
    if (vips_image_get_format(current.get()) != VIPS_FORMAT_UCHAR &&
        !apply(current, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); })) {
        return std::nullopt;
    }
    const int bands = vips_image_get_bands(current.get());
    if (bands == 3) {
        if (!apply(current, [](VipsImage* in, VipsImage** out) { return vips_bandjoin_const1(in, out, 255.0, nullptr); })) {
            return std::nullopt;
        }
    } else if (bands > 4) {
        if (!apply(current, [](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 4, nullptr); })) {
            return std::nullopt;
        }
    } else if (bands != 4) {
        return std::nullopt;
    }

    const int w = vips_image_get_width(current.get());
    const int h = vips_image_get_height(current.get());
    if (w <= 0 || h <= 0) return std::nullopt;
    const std::uint64_t expected = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4u;
    if (expected > std::numeric_limits<std::size_t>::max()) return std::nullopt;

    std::size_t size = 0;
    void* data = vips_image_write_to_memory(current.get(), &size);
    if (data == nullptr) return std::nullopt;
    if (size != expected) {
        g_free(data);
        return std::nullopt;
    }
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(static_cast<std::uint8_t*>(data),
                                                                   static_cast<std::uint8_t*>(data) + size);
    g_free(data);
    return hostops::printing::PreviewImage{std::move(bytes), static_cast<std::uint32_t>(w),
                                           static_cast<std::uint32_t>(h)};
}

}  // namespace glimpse::detail
