/*
 * Pairs the function of a background job with the answer to send should it throw, and hands both
 * to spawn_job with a thread name. The failure answers are built first, on the caller's thread,
 * from the values the job is about to take over. Each one has the type of its channel: a
 * SurfaceMessage for most jobs, a DeviceSnapshot for a refresh, an optional picture for a preview.
 * The jobs' own inputs are bound by position after the sender, so their order must match the job
 * function's parameters.
 */
#include "jobs/start.hpp"

#include "jobs/discovery.hpp"
#include "jobs/edit_page.hpp"
#include "jobs/recognize.hpp"
#include "jobs/refresh.hpp"
#include "jobs/save_document.hpp"
#include "jobs/save_file.hpp"
#include "jobs/scan.hpp"
#include "jobs/spawn.hpp"

namespace pagewell::jobs {

using model::OutcomeTexts;
using model::SurfaceMessage;
namespace msg = model::msg;

namespace {

// The answers of jobs that threw. A notice job answers as when its work fails.

FailureAnswer<SurfaceMessage> failure_notice(OutcomeTexts texts) {
    // The captured texts are const inside this lambda, so the notice is taken from a copy. The
    // thrown text is dropped: the user sees the operation's own failure notice.
    return [texts = std::move(texts)](std::string_view) -> SurfaceMessage {
        return msg::OperationFinished{OutcomeTexts(texts).notice_for(false)};
    };
}

SurfaceMessage discovery_failed(std::string_view why) {
    // `why` may point into the exception being handled, so it is copied into the message, which
    // outlives it. A throw of "timed out" reads "printer discovery failed: timed out".
    return msg::DiscoveryFinished{std::unexpected("printer discovery failed: " + std::string(why))};
}

SurfaceMessage scan_failed(std::string_view why) {
    return msg::ScanFinished{std::unexpected("the scan failed: " + std::string(why))};
}

FailureAnswer<SurfaceMessage> recognition_failed_for(model::SharedBytes page) {
    // Holds the page's encoded buffer, so that the answer can still name the page after the job
    // has taken its inputs.
    return [page = std::move(page)](std::string_view) -> SurfaceMessage {
        return msg::RecognitionFinished{page, std::unexpected(std::string(recognition_failed))};
    };
}

// No picture: the print screen says the preview could not be made.
std::optional<hostops::printing::PreviewImage> no_preview(std::string_view) { return std::nullopt; }

// A refresh has its own channel of snapshots, so its failure travels as a whole snapshot rather
// than as a message.
model::DeviceSnapshot refresh_failed(std::string_view why) {
    return failed_snapshot("the refresh failed: " + std::string(why));
}

FailureAnswer<SurfaceMessage> edit_failed_for(const model::ScannedPage& page, const EditRequest& request) {
    // Takes just the encoded buffer and the kind of edit, not the page, so the failure answer does
    // not keep the pixels alive.
    return [encoded = page.encoded, kind = request.kind](std::string_view why) -> SurfaceMessage {
        return msg::PageEditFinished{encoded, kind,
                                     std::unexpected("could not update the scanned page: " + std::string(why))};
    };
}

FailureAnswer<SurfaceMessage> document_save_failed(OutcomeTexts texts) {
    // The notice is made when the job is started, not when it throws. The empty list in the answer
    // says that no page was saved.
    return [notice = std::move(texts).notice_for(false)](std::string_view) -> SurfaceMessage {
        return msg::DocumentSaveFinished{notice, {}};
    };
}

}  // namespace

bool start_add_printer(MessageSender sender, std::string uri, std::string name, OutcomeTexts texts) {
    // `texts` is needed twice: failure_notice gets a copy and the job gets the original. `uri` and
    // `name` are both strings, so swapping them would still compile.
    return spawn_job("vask-add-printer", job(run_add_printer, std::move(sender), failure_notice(texts), std::move(uri),
                                             std::move(name), std::move(texts)));
}

bool start_set_default(MessageSender sender, std::string queue, OutcomeTexts texts) {
    return spawn_job("vask-default-printer", job(run_set_default, std::move(sender), failure_notice(texts),
                                                 std::move(queue), std::move(texts)));
}

bool start_set_enabled(MessageSender sender, std::string queue, bool enabled, OutcomeTexts texts) {
    return spawn_job("vask-toggle-printer", job(run_set_enabled, std::move(sender), failure_notice(texts),
                                                std::move(queue), enabled, std::move(texts)));
}

bool start_cancel_job(MessageSender sender, std::string job_id, OutcomeTexts texts) {
    return spawn_job("vask-cancel-print-job", job(run_cancel_job, std::move(sender), failure_notice(texts),
                                                  std::move(job_id), std::move(texts)));
}

bool start_retry_job(MessageSender sender, std::string job_id, OutcomeTexts texts) {
    return spawn_job("vask-retry-print-job",
                     job(run_retry_job, std::move(sender), failure_notice(texts), std::move(job_id), std::move(texts)));
}

bool start_print_document(MessageSender sender, std::string queue, std::filesystem::path document, std::uint16_t copies,
                          bool two_sided, OutcomeTexts texts) {
    return spawn_job("vask-print-document",
                     job(run_print_document, std::move(sender), failure_notice(texts), std::move(queue),
                         std::move(document), copies, two_sided, std::move(texts)));
}

bool start_save_scanned_file(MessageSender sender, std::filesystem::path target, model::SharedBytes bytes,
                             OutcomeTexts texts, ExistingFile existing) {
    return spawn_job("vask-save-scanned-page", job(save_scanned_file, std::move(sender), failure_notice(texts),
                                                   std::move(target), std::move(bytes), std::move(texts), existing));
}

bool start_discovery(MessageSender sender) {
    // A plain function will do as the failure answer, because job() deduces the message type from
    // the sender alone and then converts the function.
    return spawn_job("vask-printer-discovery", job(run_discovery, std::move(sender), discovery_failed));
}

bool start_scan(MessageSender sender, std::string scanner_id, std::string language_code, std::string language_name,
                model::ScanSettings settings) {
    // Three strings in a row: scanner, language code, language name. The code goes to the
    // recogniser and the name is stored in the page, and the compiler would not notice them
    // swapped.
    return spawn_job("vask-scan-document", job(run_scan, std::move(sender), scan_failed, std::move(scanner_id),
                                               std::move(language_code), std::move(language_name), settings));
}

bool start_recognition(MessageSender sender, std::string language, model::SharedBytes rgba,
                       model::SharedBytes encoded, std::uint32_t width, std::uint32_t height) {
    // The pixels come before the encoded file, and both are SharedBytes. The failure answer shares
    // the encoded buffer, which the job then takes over.
    return spawn_job("vask-recognize-scanned-page",
                     job(run_recognition, std::move(sender), recognition_failed_for(encoded), std::move(language),
                         std::move(rgba), std::move(encoded), width, height));
}

bool start_print_preview(PreviewSender sender, std::filesystem::path document) {
    // take_preview_turn() runs here on the caller's thread, before the new thread exists, so turns
    // follow the order of the calls and not the order in which threads get going. The turn is
    // taken even if the thread then fails to start.
    return spawn_job("vask-print-preview",
                     job(run_print_preview, std::move(sender), no_preview, std::move(document), take_preview_turn()));
}

bool start_refresh(RefreshSender sender) {
    return spawn_job("vask-pagewell-refresh", job(run_refresh, std::move(sender), refresh_failed));
}

bool start_page_edit(MessageSender sender, model::ScannedPage page, EditRequest request) {
    return spawn_job("vask-edit-scanned-page",
                     job(run_page_edit, std::move(sender), edit_failed_for(page, request), std::move(page), request));
}

bool start_save_document(MessageSender sender, std::filesystem::path target, std::vector<model::ScannedPage> pages,
                         OutcomeTexts texts, ExistingFile existing) {
    return spawn_job("vask-save-scanned-page",
                     job(run_save_document, std::move(sender), document_save_failed(texts), std::move(target),
                         std::move(pages), std::move(texts), existing));
}

void release_elsewhere(std::vector<model::SharedBytes> buffers) {
    // Nothing to free, so no thread is started.
    if (buffers.empty()) return;
    // This frame and the closure share the vector. When the thread starts, its clear() drops the
    // buffers there, even if this frame still holds `owned`. When it does not, the closure is gone
    // and the buffers are dropped here as `owned` ends, which is why the result can be ignored. A
    // buffer that has another owner stays alive.
    auto owned = std::make_shared<std::vector<model::SharedBytes>>(std::move(buffers));
    (void)vask_ui::thread::spawn_job("pagewell-release", {[owned] { owned->clear(); }, [](std::string_view) {}});
}

}  // namespace pagewell::jobs
