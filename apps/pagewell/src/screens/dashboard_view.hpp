#pragma once

#include <optional>

#include "model/message.hpp"
#include "model/records.hpp"
#include "vask_ui/channel.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

// The main screen once the devices have answered: printers, the current document, scanners.
vask_ui::widget::BoxedWidget dashboard_view(const model::DeviceSnapshot& snapshot,
                                            const vask_ui::channel::Sender<model::SurfaceMessage>& message_tx,
                                            const std::optional<model::Notice>& notice);

}  // namespace pagewell::screens
