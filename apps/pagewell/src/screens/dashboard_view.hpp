#pragma once

#include <optional>

#include "surface/pagewell.hpp"
#include "surface/records.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

// The main screen once the devices have answered: printers, the current document, scanners.
vask_ui::widget::BoxedWidget dashboard_view(const surface::DeviceSnapshot& snapshot, const surface::Pagewell& surface,
                                            const std::optional<surface::Notice>& notice);

}  // namespace pagewell::screens
