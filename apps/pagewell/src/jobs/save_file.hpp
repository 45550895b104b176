#pragma once

#include <filesystem>

#include "jobs/notice_jobs.hpp"
#include "model/scanned_page.hpp"

namespace pagewell::jobs {

// Writes `bytes` to `target` and reports the outcome as a notice. The bytes go to a new file
// beside the target, which replaces the target only once it is whole and on the device: a save
// that fails leaves an existing file as it was. A new file is 0600; a replaced file keeps its
// permission bits. A link as the target is followed: the file it names is replaced, the link
// stays. A target that is not a regular file (a folder, a FIFO, a device) is refused at once.
void save_scanned_file(MessageSender sender, std::filesystem::path target, model::SharedBytes bytes,
                       model::OutcomeTexts texts);

// The file-system part alone: true when the file was written whole, synced and put in place.
bool write_file_synced(const std::filesystem::path& target, const model::SharedBytes& bytes);

}  // namespace pagewell::jobs
