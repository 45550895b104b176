#pragma once

namespace vask_ui::widget::image_crop {

// The kept part of a page as fractions of its width and height; the whole page is 0, 0, 1, 1.
struct CropSelection {
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;
    bool operator==(const CropSelection&) const = default;
};

}  // namespace vask_ui::widget::image_crop
