#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "jobs/notice_jobs.hpp"
#include "surface/scanned_page.hpp"

namespace pagewell::jobs {

// Builds the PDF of the pages (clones of the document's pages; their pixel buffers are shared,
// never changed) and writes it to `target` as save_scanned_file does. Sends
// DocumentSaveFinished: the notice by the outcome, and the saved pages' `encoded` buffers when
// the file was written, so that the surface knows which document is safe on disk.
void run_save_document(MessageSender sender, std::filesystem::path target, std::vector<surface::ScannedPage> pages,
                       surface::OutcomeTexts texts);

// The failure shown when not one page of the document can go into a file.
surface::Notice nothing_to_save_notice(std::string failure_title);

}  // namespace pagewell::jobs
