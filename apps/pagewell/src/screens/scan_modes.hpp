#pragma once

// The two contents of the scan screen, each pushed into the screen's outer column below the
// header and the notice.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/records.hpp"
#include "screens/buttons.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/crop_selection.hpp"
#include "vask_ui/widget/local_state.hpp"

namespace pagewell::screens {

// What capture mode reads: the scanners, the choice among them and the four segment cells.
struct CaptureInputs {
    const model::DeviceSnapshot& snapshot;
    const std::optional<std::string>& chosen_scanner;
    const vask_ui::widget::LocalState<std::uint64_t>& resolution_index;
    const vask_ui::widget::LocalState<std::uint64_t>& color_index;
    const vask_ui::widget::LocalState<std::uint64_t>& source_index;
    const vask_ui::widget::LocalState<std::uint64_t>& language_index;
    std::size_t page_count;
    bool scanning;
};

// What review mode reads: the page under review, where it stands, and the crop cell.
struct ReviewInputs {
    const model::ScannedPage& page;
    const vask_ui::widget::LocalState<vask_ui::widget::image_crop::CropSelection>& crop;
    std::size_t page_index;
    std::size_t page_count;
};

// The column inside one of the scan screen's cards: as wide as the card, taking its height.
vask_ui::widget::column::Column card_column();

vask_ui::widget::column::Column push_capture_content(vask_ui::widget::column::Column screen,
                                                     const CaptureInputs& inputs, const MessageSender& sender);
vask_ui::widget::column::Column push_review_content(vask_ui::widget::column::Column screen,
                                                    const ReviewInputs& inputs, const MessageSender& sender);

}  // namespace pagewell::screens
