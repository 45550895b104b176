#pragma once

#include "jobs/notice_jobs.hpp"

namespace pagewell::jobs {

// Looks for driverless printers nearby and sends what the print service answered, unchanged.
void run_discovery(MessageSender sender);

}  // namespace pagewell::jobs
