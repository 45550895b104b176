/*
 * Checks the page's size before the grey conversion, then turns the grey picture if a skew was
 * found, or moves it on unturned. The angle is set only when the picture was turned.
 */
#include "media/ocr/prepare.hpp"

#include <cmath>

#include "media/ocr/straighten.hpp"
#include "contrasted_gray.hpp"

namespace media::ocr {
namespace {

constexpr double degrees_to_radians = 0.017453292519943295;

}  // namespace

std::expected<PreparedPage, OcrError> prepare_for_ocr(const DecodedPage& page) {
    if (!within_size_limits(page.width(), page.height())) {
        return std::unexpected(OcrError{OcrErrorKind::ImageTooLarge, {}, {}});
    }
    auto gray = detail::contrasted_gray(page);
    if (!gray) return std::unexpected(gray.error());

    PreparedPage prepared;
    const auto angle = estimate_skew(*gray);
    if (angle && std::abs(*angle) >= 0.4) {
        const double radians = *angle * degrees_to_radians;
        // Pixel centres lie on whole numbers, so the middle of 5 columns is 2 and of 4 columns
        // 1.5.
        const double cx = (static_cast<double>(gray->width) - 1) * 0.5;
        const double cy = (static_cast<double>(gray->height) - 1) * 0.5;
        prepared.image = rotate_about_centre(*gray, cx, cy, std::cos(radians), std::sin(radians));
        prepared.angle = *angle;
    } else {
        prepared.image = std::move(*gray);
    }
    return prepared;
}

}  // namespace media::ocr
