#pragma once

// Quarter turns and crops of a scanned page's RGBA pixels, and the PNG that then stands for the
// page. The page itself is not changed here; the caller stores what comes back. All of it can
// run on any thread.

#include <cstdint>
#include <expected>
#include <string>

#include "model/message.hpp"
#include "model/scanned_page.hpp"
#include "vask_ui/widget/crop_selection.hpp"

namespace pagewell::jobs {

struct Picture {
    model::SharedBytes rgba;  // width * height * 4 bytes
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The pixel rectangle that a crop selection keeps of a width x height page. The selection must
// already have been checked; the edges widen to whole pixels.
struct PixelRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PixelRect&) const = default;
};
PixelRect crop_rectangle(const vask_ui::widget::image_crop::CropSelection& selection, std::uint32_t width,
                         std::uint32_t height);

// True when the selection is finite, inside the page and at least 5% wide and high.
bool crop_selection_valid(const vask_ui::widget::image_crop::CropSelection& selection);

// The page turned 90 degrees clockwise: (x, y) moves to (height - 1 - y, x).
std::expected<Picture, std::string> rotate_right(const model::ScannedPage& page);
// The part of the page inside `rect` (from crop_rectangle).
std::expected<Picture, std::string> crop_picture(const model::ScannedPage& page, PixelRect rect);
// The picture as a PNG file in memory, with the codec's default settings.
std::expected<model::SharedBytes, std::string> encode_png(const Picture& picture);

// One edit of a page: a quarter turn, or a crop to `crop`.
struct EditRequest {
    model::PageEdit kind = model::PageEdit::Rotating;
    PixelRect crop;  // for Cropping only
};

// The whole edit, as a background job runs it: the new pixels and their PNG, or the failure
// text for the notice. The page is not changed.
std::expected<model::msg::EditedPage, std::string> edit_page(const model::ScannedPage& page,
                                                            const EditRequest& request);

// The encoder that edit_page uses: encode_png unless another was installed. Installing one
// (nullptr puts encode_png back) returns the one before; tests use it to see where encoding
// runs or to hold an edit while they act.
using PngEncoder = std::expected<model::SharedBytes, std::string> (*)(const Picture& picture);
PngEncoder install_png_encoder(PngEncoder encoder);

}  // namespace pagewell::jobs
