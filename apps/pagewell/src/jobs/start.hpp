#pragma once

// Starting each background job on its own named, detached thread (spawn_job). Every start
// answers whether the thread started; when it did not, the job and everything it was given are
// dropped, no answer will come, and the caller must report the job's failure itself. A job that
// throws answers with its failure instead.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/notice_jobs.hpp"
#include "jobs/page_edit.hpp"
#include "jobs/preview.hpp"
#include "jobs/save_file.hpp"
#include "model/records.hpp"

namespace pagewell::jobs {

using RefreshSender = vask_ui::channel::Sender<model::DeviceSnapshot>;

[[nodiscard]] bool start_add_printer(MessageSender sender, std::string uri, std::string name,
                                     model::OutcomeTexts texts);
[[nodiscard]] bool start_set_default(MessageSender sender, std::string queue, model::OutcomeTexts texts);
[[nodiscard]] bool start_set_enabled(MessageSender sender, std::string queue, bool enabled,
                                     model::OutcomeTexts texts);
[[nodiscard]] bool start_cancel_job(MessageSender sender, std::string job_id, model::OutcomeTexts texts);
[[nodiscard]] bool start_retry_job(MessageSender sender, std::string job_id, model::OutcomeTexts texts);
[[nodiscard]] bool start_print_document(MessageSender sender, std::string queue, std::filesystem::path document,
                                        std::uint16_t copies, bool two_sided, model::OutcomeTexts texts);
[[nodiscard]] bool start_save_scanned_file(MessageSender sender, std::filesystem::path target,
                                           model::SharedBytes bytes, model::OutcomeTexts texts,
                                           ExistingFile existing = ExistingFile::Replace);
[[nodiscard]] bool start_discovery(MessageSender sender);
[[nodiscard]] bool start_scan(MessageSender sender, std::string scanner_id, std::string language_code,
                              std::string language_name, model::ScanSettings settings);
[[nodiscard]] bool start_recognition(MessageSender sender, std::string language, model::SharedBytes rgba,
                                     model::SharedBytes encoded, std::uint32_t width, std::uint32_t height);
// Also stops the preview started before it: only the newest pick's preview is still wanted.
[[nodiscard]] bool start_print_preview(PreviewSender sender, std::filesystem::path document);
[[nodiscard]] bool start_refresh(RefreshSender sender);
// A rotation or crop of a copy of the page; answers with PageEditFinished.
[[nodiscard]] bool start_page_edit(MessageSender sender, model::ScannedPage page, jobs::EditRequest request);
// Builds the document's PDF and writes it, on the save job's thread; answers with
// DocumentSaveFinished.
[[nodiscard]] bool start_save_document(MessageSender sender, std::filesystem::path target,
                                       std::vector<model::ScannedPage> pages, model::OutcomeTexts texts,
                                       ExistingFile existing = ExistingFile::Replace);

// Drops the buffers on a thread of their own, or here when none starts. Freeing a page's pixels
// and file hands hundreds of megabytes back to the kernel, which holds the freeing thread for
// tens of milliseconds; the window's thread gives its replaced pages here instead.
void release_elsewhere(std::vector<model::SharedBytes> buffers);

}  // namespace pagewell::jobs
