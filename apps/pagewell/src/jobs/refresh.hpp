#pragma once

#include "surface/records.hpp"
#include "vask_ui/channel.hpp"

namespace pagewell::jobs {

// Asks the print service for queues, then jobs, then scanners (each whatever the one before
// answered) and sends the three answers together.
void run_refresh(vask_ui::channel::Sender<surface::DeviceSnapshot> sender);

}  // namespace pagewell::jobs
