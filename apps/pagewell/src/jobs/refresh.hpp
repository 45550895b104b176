#pragma once

#include <chrono>
#include <string>

#include "model/records.hpp"
#include "vask_ui/channel.hpp"

namespace pagewell::jobs {

// Asks the print service for queues and jobs and the scanner library for scanners, each on its
// own thread and all at once, and sends the three answers together. A part that has not answered
// within the refresh limit counts as that part's failure, so the refresh always answers within
// the limit however the print server or a scanner behaves. A part whose call from an earlier
// refresh still runs (a scanner lookup cannot be stopped; a print server call runs until its own
// bound) is waited for again instead of starting another beside it.
void run_refresh(vask_ui::channel::Sender<model::DeviceSnapshot> sender);

// How long a refresh waits for each part; a few seconds unless a test sets it shorter.
std::chrono::milliseconds refresh_limit();
void set_refresh_limit(std::chrono::milliseconds limit);
inline constexpr std::chrono::milliseconds default_refresh_limit{8000};

// A snapshot whose three parts all failed with `why`.
model::DeviceSnapshot failed_snapshot(const std::string& why);

}  // namespace pagewell::jobs
