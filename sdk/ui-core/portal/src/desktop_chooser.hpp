#pragma once

#include "vask_ui/portal/pick.hpp"

namespace vask_ui::portal {

// The desktop portal's file chooser over the session bus. Blocks the calling thread (the
// chooser's own) until the person answers, on a main context of its own.
PickResult desktop_chooser(const PickRequest& request);

}  // namespace vask_ui::portal
