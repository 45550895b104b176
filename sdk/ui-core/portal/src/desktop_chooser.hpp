#pragma once

#include "vask_ui/portal/pick.hpp"

namespace vask_ui::portal {

// The desktop portal's file chooser over the session bus. Blocks the calling thread (the
// chooser's own) until the person answers, on a main context of its own.
// When no portal can answer (no session bus, no portal, no chooser behind it), the failure says
// what to install, and the installed problem reporter is told the same.
PickResult desktop_chooser(const PickRequest& request);

// Hands the words on to the installed reporter (pick.cpp).
void report_no_chooser();

}  // namespace vask_ui::portal
