#pragma once

// Words for back-end records: what people read instead of queue names, job ids and states.

#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace pagewell::screens {

// The parts of the snapshot that failed, among those asked for, always in the order
// "printers", "documents", "scanners".
std::vector<std::string> failed_areas(const model::DeviceSnapshot& snapshot, bool printers, bool documents,
                                      bool scanners);

std::string printer_status_label(const model::PrintQueue& queue);

// A queue name as people say it: "_" and "-" become spaces, runs of white space one space,
// and no space at either end; any other control, the characters that reorder writing
// direction, and bytes that are not UTF-8 become U+FFFD.
std::string display_name(std::string_view name);

// The job's own title, or "Document" and the job's number; controls, the characters that
// reorder writing direction and bytes that are not UTF-8 become U+FFFD.
std::string job_title(const model::PrintJob& job);

}  // namespace pagewell::screens
