#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hostops/printing/records.hpp"
#include "model/message.hpp"
#include "model/records.hpp"
#include "vask_ui/channel.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

// The screen that prints a chosen document after showing its preview.
vask_ui::widget::BoxedWidget print_document_view(
    const std::expected<std::vector<hostops::printing::PrintQueue>, std::string>& queues,
    const std::filesystem::path& document, const model::PrintPreview& preview,
    const std::optional<std::string>& chosen_printer, const vask_ui::widget::LocalState<double>& copies,
    const vask_ui::widget::LocalState<bool>& two_sided, const std::optional<model::DeviceSnapshot>& snapshot,
    const vask_ui::channel::Sender<model::SurfaceMessage>& message_tx);

}  // namespace pagewell::screens
