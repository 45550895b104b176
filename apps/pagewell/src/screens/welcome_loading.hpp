#pragma once

#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

// Shown from the start and during a refresh until the devices have answered.
vask_ui::widget::BoxedWidget loading_view();
// The main screen while no device snapshot exists.
vask_ui::widget::BoxedWidget welcome_view();

}  // namespace pagewell::screens
