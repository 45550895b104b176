/*
 * Turns or crops a page's pixels with libvips and encodes the result as PNG. A selection has to
 * pass crop_selection_valid before crop_rectangle makes it a pixel rectangle for the request.
 * edit_page then runs crop_picture or rotate_right and gives the new Picture to the encoder in
 * force. Pixels enter libvips through page_image, which checks them first, and leave it as plain
 * vectors. A failed step ends the edit with its text. The installed encoder is the only state kept
 * between calls.
 */
#include "jobs/page_edit.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "media/vips/image.hpp"
#include "media/vips/start.hpp"

namespace pagewell::jobs {

namespace {

constexpr std::string_view kIncomplete = "scanned page pixels were incomplete";

using media::vips::ImagePtr;

bool vips_ready() { return media::vips::started(); }

std::string update_failure(const char* fallback) {
    return "could not update the scanned page: " + media::vips::take_error(fallback);
}

// width * height * 4 without wrapping; absent when it does not fit in 64 bits.
std::optional<std::uint64_t> rgba_size(std::uint32_t width, std::uint32_t height) {
    // The factors are widened before multiplying: 70000 x 70000 gives 4,900,000,000, which would
    // wrap in 32 bits. Two 32-bit factors fit in 64 bits, so in practice only the step by four can
    // overflow.
    std::uint64_t size = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), &size))
        return std::nullopt;
    if (__builtin_mul_overflow(size, std::uint64_t{4}, &size)) return std::nullopt;
    return size;
}

// An image made from a copy of the page's pixels; the page's buffer may hold more than needed.
std::expected<ImagePtr, std::string> page_image(const model::ScannedPage& page) {
    std::optional<std::uint64_t> needed = rgba_size(page.width, page.height);
    // A 100 x 50 page needs 20,000 bytes; a longer buffer passes and its tail is ignored. A null
    // or shorter one is refused here, because libvips would read past its end.
    if (!needed || page.rgba == nullptr || page.rgba->size() < *needed) return std::unexpected(std::string(kIncomplete));
    // The other libvips steps work on an image made here, so this one check covers them too.
    if (!vips_ready()) return std::unexpected(update_failure("the image library did not start"));
    // libvips takes sizes as int; a larger value would turn negative in the casts below.
    if (page.width > static_cast<std::uint32_t>(INT_MAX) || page.height > static_cast<std::uint32_t>(INT_MAX))
        return std::unexpected(update_failure("the page is too large"));
    VipsImage* image = vips_image_new_from_memory_copy(page.rgba->data(), static_cast<std::size_t>(*needed),
                                                       static_cast<int>(page.width), static_cast<int>(page.height),
                                                       4, VIPS_FORMAT_UCHAR);
    if (image == nullptr) return std::unexpected(update_failure("the page could not be read"));
    return ImagePtr(image);
}

// libvips computes on demand, so the turn or crop set up by the caller is carried out here, and
// its late errors show up here as well.
std::expected<Picture, std::string> pixels_of(VipsImage* image) {
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image, &size);
    if (memory == nullptr) return std::unexpected(update_failure("the pixels could not be written"));
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::uint8_t*>(memory),
                                                             static_cast<std::uint8_t*>(memory) + size);
    // The block comes from GLib's allocator, so it is copied into a vector and given back with
    // g_free, not free or delete.
    g_free(memory);
    // The size is read from the image, not the page: a turned 300 x 200 page reports 200 x 300.
    return Picture{std::move(bytes), static_cast<std::uint32_t>(vips_image_get_width(image)),
                   static_cast<std::uint32_t>(vips_image_get_height(image))};
}

// Null stands for encode_png. It is atomic because an encoder may be installed while an edit runs
// on another thread.
std::atomic<PngEncoder> installed_encoder{nullptr};

// A floating-point pixel edge as an unsigned 32-bit number, clamped to its range.
std::uint32_t to_edge(double value) {
    // Written as a negation so that NaN gives 0 too. Converting NaN or an out-of-range double to
    // an integer is undefined, which is why both ends are handled before the cast.
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

bool crop_selection_valid(const vask_ui::widget::image_crop::CropSelection& s) {
    // This has to come first: comparisons with NaN are false, so a NaN edge would slip through
    // both tests below.
    if (!std::isfinite(s.left) || !std::isfinite(s.top) || !std::isfinite(s.right) || !std::isfinite(s.bottom))
        return false;
    // Edges are fractions of the page. 0.20 to 0.24 spans 0.04 and is refused; reversed edges give
    // a negative span and are refused as well.
    if (s.right - s.left < 0.05 || s.bottom - s.top < 0.05) return false;
    return !(s.left < 0.0 || s.top < 0.0 || s.right > 1.0 || s.bottom > 1.0);
}

// Low edges round down and high edges round up, so a pixel touched by the selection is kept. On a
// page 100 wide, left 0.101 and right 0.502 become 10 and 51, giving x 10 and width 41.
PixelRect crop_rectangle(const vask_ui::widget::image_crop::CropSelection& s, std::uint32_t width,
                         std::uint32_t height) {
    const double w = width;
    const double h = height;
    const std::uint32_t left = to_edge(std::floor(std::min(0.95, s.left) * w));
    const std::uint32_t top = to_edge(std::floor(std::min(0.95, s.top) * h));
    const std::uint32_t right = to_edge(std::ceil(std::min(1.0, std::max(0.05, s.right)) * w));
    const std::uint32_t bottom = to_edge(std::ceil(std::min(1.0, std::max(0.05, s.bottom)) * h));
    // At least one pixel is kept, but the page's end wins: low 7 and high 7 of 10 give 1, while a
    // page of size 0 gives 0.
    auto span = [](std::uint32_t low, std::uint32_t high, std::uint32_t whole) {
        std::uint32_t length = high > low ? high - low : 0;
        length = std::max<std::uint32_t>(length, 1);
        return std::min(length, whole > low ? whole - low : 0);
    };
    const std::uint32_t cw = span(left, right, width);
    const std::uint32_t ch = span(top, bottom, height);
    const std::uint32_t x = std::min(left, width);
    const std::uint32_t y = std::min(top, height);
    // x and y are already capped at the page's size, so these unsigned subtractions cannot wrap,
    // and the rectangle ends inside the page.
    return PixelRect{x, y, std::min(width - x, cw), std::min(height - y, ch)};
}

// For a page 4 wide and 3 high the result is 3 wide and 4 high, and the top left pixel lands at
// (2, 0).
std::expected<Picture, std::string> rotate_right(const model::ScannedPage& page) {
    auto image = page_image(page);
    if (!image) return std::unexpected(std::move(image.error()));
    VipsImage* turned = nullptr;
    if (vips_rot(image->get(), &turned, VIPS_ANGLE_D90, nullptr) != 0)
        return std::unexpected(update_failure("the page could not be turned"));
    ImagePtr owned(turned);
    return pixels_of(owned.get());
}

// The casts to int hold for a rectangle inside the page, since page_image has refused sizes above
// INT_MAX. An empty rectangle, or one reaching outside, makes libvips fail and comes back as the
// failure text.
std::expected<Picture, std::string> crop_picture(const model::ScannedPage& page, PixelRect rect) {
    auto image = page_image(page);
    if (!image) return std::unexpected(std::move(image.error()));
    VipsImage* cut = nullptr;
    if (vips_extract_area(image->get(), &cut, static_cast<int>(rect.x), static_cast<int>(rect.y),
                          static_cast<int>(rect.width), static_cast<int>(rect.height), nullptr) != 0)
        return std::unexpected(update_failure("the page could not be cropped"));
    ImagePtr owned(cut);
    return pixels_of(owned.get());
}

std::expected<model::SharedBytes, std::string> encode_png(const Picture& picture) {
    // The holder shares the picture's buffer, so page_image can apply the same size checks without
    // a second vector of pixels.
    model::ScannedPage holder;
    holder.rgba = picture.rgba;
    holder.width = picture.width;
    holder.height = picture.height;
    auto image = page_image(holder);
    if (!image) return std::unexpected(std::move(image.error()));
    // Four unsigned bytes per pixel are read as colour with alpha.
    VipsImage* tagged = nullptr;
    if (vips_copy(image->get(), &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0)
        return std::unexpected(update_failure("the page could not be encoded"));
    ImagePtr owned(tagged);
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_pngsave_buffer(owned.get(), &buffer, &length, nullptr) != 0)
        return std::unexpected(update_failure("the page could not be encoded"));
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::uint8_t*>(buffer),
                                                             static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return model::SharedBytes(std::move(bytes));
}

PngEncoder install_png_encoder(PngEncoder encoder) {
    // The swap is one atomic step. A stored null is reported as encode_png, so the returned
    // pointer can be passed back later to restore the earlier behaviour.
    PngEncoder before = installed_encoder.exchange(encoder);
    return before != nullptr ? before : &encode_png;
}

std::expected<model::msg::EditedPage, std::string> edit_page(const model::ScannedPage& page,
                                                            const EditRequest& request) {
    // The rectangle is read only for Cropping; a different kind leads to the quarter turn.
    auto edited =
        request.kind == model::PageEdit::Cropping ? crop_picture(page, request.crop) : rotate_right(page);
    if (!edited) return std::unexpected(std::move(edited.error()));
    // Loaded once, so the null test and the call use the same encoder even if another is installed
    // in between.
    PngEncoder encoder = installed_encoder.load();
    auto png = encoder != nullptr ? encoder(*edited) : encode_png(*edited);
    if (!png) return std::unexpected(std::move(png.error()));
    // The pixels are moved out only now, after the encoder has read them.
    return model::msg::EditedPage{std::move(edited->rgba), std::move(*png), edited->width, edited->height};
}

}  // namespace pagewell::jobs
