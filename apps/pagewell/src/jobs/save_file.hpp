#pragma once

#include <filesystem>

#include "jobs/notice_jobs.hpp"
#include "surface/scanned_page.hpp"

namespace pagewell::jobs {

// Writes `bytes` to `target` (created 0600 or truncated, written whole, synced to disk) and
// reports the outcome as a notice. An existing file keeps its permission bits.
void save_scanned_file(MessageSender sender, std::filesystem::path target, surface::SharedBytes bytes,
                       surface::OutcomeTexts texts);

// The file-system part alone: true when the file was opened, written whole and synced.
bool write_file_synced(const std::filesystem::path& target, const surface::SharedBytes& bytes);

}  // namespace pagewell::jobs
