#pragma once

#include <string>

#include "jobs/notice_jobs.hpp"

namespace pagewell::jobs {

// Scans one page, decodes it, recognises its text and sends the page (or why there is none).
// A page whose text cannot be recognised still arrives; its status line says why.
void run_scan(MessageSender sender, std::string scanner_id, std::string language_code, std::string language_name,
              model::ScanSettings settings);

// The status line of a page after recognition found `words` words (0: none).
std::string recognized_status(std::size_t words);

}  // namespace pagewell::jobs
