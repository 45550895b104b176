#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/message.hpp"
#include "model/records.hpp"
#include "vask_ui/channel.hpp"
#include "vask_ui/widget/crop_selection.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

// The scan screen: capture settings while no page is under review, the page review otherwise.
vask_ui::widget::BoxedWidget scan_view(
    const model::DeviceSnapshot& snapshot, const std::optional<std::string>& chosen_scanner,
    const vask_ui::widget::LocalState<std::uint64_t>& resolution_index,
    const vask_ui::widget::LocalState<std::uint64_t>& color_index,
    const vask_ui::widget::LocalState<std::uint64_t>& source_index,
    const vask_ui::widget::LocalState<std::uint64_t>& language_index,
    const vask_ui::widget::LocalState<vask_ui::widget::image_crop::CropSelection>& crop,
    const std::optional<model::ScannedPage>& current_page, std::size_t page_index, std::size_t page_count,
    bool scanning, const std::optional<model::Notice>& notice,
    const vask_ui::channel::Sender<model::SurfaceMessage>& message_tx);

}  // namespace pagewell::screens
