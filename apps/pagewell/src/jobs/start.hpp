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
#include "jobs/preview.hpp"
#include "surface/page_edit.hpp"
#include "surface/records.hpp"

namespace pagewell::jobs {

using RefreshSender = vask_ui::channel::Sender<surface::DeviceSnapshot>;

[[nodiscard]] bool start_add_printer(MessageSender sender, std::string uri, std::string name,
                                     surface::OutcomeTexts texts);
[[nodiscard]] bool start_set_default(MessageSender sender, std::string queue, surface::OutcomeTexts texts);
[[nodiscard]] bool start_set_enabled(MessageSender sender, std::string queue, bool enabled,
                                     surface::OutcomeTexts texts);
[[nodiscard]] bool start_cancel_job(MessageSender sender, std::string job_id, surface::OutcomeTexts texts);
[[nodiscard]] bool start_retry_job(MessageSender sender, std::string job_id, surface::OutcomeTexts texts);
[[nodiscard]] bool start_print_document(MessageSender sender, std::string queue, std::filesystem::path document,
                                        std::uint16_t copies, bool two_sided, surface::OutcomeTexts texts);
[[nodiscard]] bool start_save_scanned_file(MessageSender sender, std::filesystem::path target,
                                           surface::SharedBytes bytes, surface::OutcomeTexts texts);
[[nodiscard]] bool start_discovery(MessageSender sender);
[[nodiscard]] bool start_scan(MessageSender sender, std::string scanner_id, std::string language_code,
                              std::string language_name, surface::ScanSettings settings);
[[nodiscard]] bool start_recognition(MessageSender sender, std::string language, surface::SharedBytes rgba,
                                     surface::SharedBytes encoded, std::uint32_t width, std::uint32_t height);
// Also stops the preview started before it: only the newest pick's preview is still wanted.
[[nodiscard]] bool start_print_preview(PreviewSender sender, std::filesystem::path document);
[[nodiscard]] bool start_refresh(RefreshSender sender);
// A rotation or crop of a copy of the page; answers with PageEditFinished.
[[nodiscard]] bool start_page_edit(MessageSender sender, surface::ScannedPage page, surface::EditRequest request);
// Builds the document's PDF and writes it, on the save job's thread; answers with
// DocumentSaveFinished.
[[nodiscard]] bool start_save_document(MessageSender sender, std::filesystem::path target,
                                       std::vector<surface::ScannedPage> pages, surface::OutcomeTexts texts);

}  // namespace pagewell::jobs
