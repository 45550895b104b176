#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "jobs/notice_jobs.hpp"
#include "jobs/save_file.hpp"
#include "media/pdf/pdf_page.hpp"
#include "model/scanned_page.hpp"

namespace pagewell::jobs {

// Builds the PDF of the pages (clones of the document's pages; their pixel buffers are shared,
// never changed) and writes it to `target` as save_scanned_file does. Sends
// DocumentSaveFinished: the notice by the outcome, and the saved pages' `encoded` buffers when
// the file was written, so that the surface knows which document is safe on disk.
void run_save_document(MessageSender sender, std::filesystem::path target, std::vector<model::ScannedPage> pages,
                       model::OutcomeTexts texts, ExistingFile existing = ExistingFile::Replace);

// The pages as the PDF writer takes them, in order: pixel buffers shared, texts and sizes copied
// (a stale text too: it is still the page's text until recognition runs again).
std::vector<media::pdf::RgbaPage> pdf_pages_of(const std::vector<model::ScannedPage>& pages);

// True when at least one of the pages would go into the document's file.
bool has_usable_page(const std::vector<model::ScannedPage>& pages);

// The failure shown when not one page of the document can go into a file.
model::Notice nothing_to_save_notice(std::string failure_title);

}  // namespace pagewell::jobs
