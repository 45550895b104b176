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
namespace msg = model::msg;

namespace {

// What a notice job answers when its body threw: its own failure notice.
std::function<void(std::string_view)> notice_failure(const MessageSender& sender, const OutcomeTexts& texts) {
    return [sender = sender.clone(), texts](std::string_view) { send_outcome(sender, false, texts); };
}

template <typename Work>
bool start_notice_job(std::string_view name, MessageSender sender, OutcomeTexts texts, Work work) {
    auto failed = notice_failure(sender, texts);
    return spawn_job(
        name,
        [sender = std::move(sender), texts = std::move(texts), work = std::move(work)]() mutable {
            work(std::move(sender), std::move(texts));
        },
        std::move(failed));
}

}  // namespace

bool start_add_printer(MessageSender sender, std::string uri, std::string name, OutcomeTexts texts) {
    return start_notice_job(thread_name::add_printer, std::move(sender), std::move(texts),
                            [uri = std::move(uri), name = std::move(name)](MessageSender s, OutcomeTexts t) mutable {
                                run_add_printer(std::move(s), std::move(uri), std::move(name), std::move(t));
                            });
}

bool start_set_default(MessageSender sender, std::string queue, OutcomeTexts texts) {
    return start_notice_job(thread_name::set_default, std::move(sender), std::move(texts),
                            [queue = std::move(queue)](MessageSender s, OutcomeTexts t) mutable {
                                run_set_default(std::move(s), std::move(queue), std::move(t));
                            });
}

bool start_set_enabled(MessageSender sender, std::string queue, bool enabled, OutcomeTexts texts) {
    return start_notice_job(thread_name::set_enabled, std::move(sender), std::move(texts),
                            [queue = std::move(queue), enabled](MessageSender s, OutcomeTexts t) mutable {
                                run_set_enabled(std::move(s), std::move(queue), enabled, std::move(t));
                            });
}

bool start_cancel_job(MessageSender sender, std::string job_id, OutcomeTexts texts) {
    return start_notice_job(thread_name::cancel_job, std::move(sender), std::move(texts),
                            [job_id = std::move(job_id)](MessageSender s, OutcomeTexts t) mutable {
                                run_cancel_job(std::move(s), std::move(job_id), std::move(t));
                            });
}

bool start_retry_job(MessageSender sender, std::string job_id, OutcomeTexts texts) {
    return start_notice_job(thread_name::retry_job, std::move(sender), std::move(texts),
                            [job_id = std::move(job_id)](MessageSender s, OutcomeTexts t) mutable {
                                run_retry_job(std::move(s), std::move(job_id), std::move(t));
                            });
}

bool start_print_document(MessageSender sender, std::string queue, std::filesystem::path document,
                          std::uint16_t copies, bool two_sided, OutcomeTexts texts) {
    return start_notice_job(thread_name::print_document, std::move(sender), std::move(texts),
                            [queue = std::move(queue), document = std::move(document), copies,
                             two_sided](MessageSender s, OutcomeTexts t) mutable {
                                run_print_document(std::move(s), std::move(queue), std::move(document), copies,
                                                   two_sided, std::move(t));
                            });
}

bool start_save_scanned_file(MessageSender sender, std::filesystem::path target, model::SharedBytes bytes,
                             OutcomeTexts texts) {
    return start_notice_job(thread_name::save_scanned_file, std::move(sender), std::move(texts),
                            [target = std::move(target), bytes = std::move(bytes)](MessageSender s,
                                                                                   OutcomeTexts t) mutable {
                                save_scanned_file(std::move(s), std::move(target), std::move(bytes), std::move(t));
                            });
}

bool start_discovery(MessageSender sender) {
    auto failed = [tx = sender.clone()](std::string_view why) {
        tx.send(msg::DiscoveryFinished{std::unexpected("printer discovery failed: " + std::string(why))});
    };
    return spawn_job(
        thread_name::discovery, [sender = std::move(sender)]() mutable { run_discovery(std::move(sender)); },
        std::move(failed));
}

bool start_scan(MessageSender sender, std::string scanner_id, std::string language_code, std::string language_name,
                model::ScanSettings settings) {
    auto failed = [tx = sender.clone()](std::string_view why) {
        tx.send(msg::ScanFinished{std::unexpected("the scan failed: " + std::string(why))});
    };
    return spawn_job(
        thread_name::scan,
        [sender = std::move(sender), scanner_id = std::move(scanner_id), language_code = std::move(language_code),
         language_name = std::move(language_name), settings]() mutable {
            run_scan(std::move(sender), std::move(scanner_id), std::move(language_code), std::move(language_name),
                     settings);
        },
        std::move(failed));
}

bool start_recognition(MessageSender sender, std::string language, model::SharedBytes rgba,
                       model::SharedBytes encoded, std::uint32_t width, std::uint32_t height) {
    auto failed = [tx = sender.clone(), page = encoded](std::string_view) {
        tx.send(msg::RecognitionFinished{page, std::unexpected(std::string(recognition_failed))});
    };
    return spawn_job(
        thread_name::recognition,
        [sender = std::move(sender), language = std::move(language), rgba = std::move(rgba),
         encoded = std::move(encoded), width, height]() mutable {
            run_recognition(std::move(sender), std::move(language), std::move(rgba), std::move(encoded), width,
                            height);
        },
        std::move(failed));
}

bool start_print_preview(PreviewSender sender, std::filesystem::path document) {
    // No picture: the print screen says the preview could not be made.
    auto failed = [tx = sender.clone()](std::string_view) { tx.send(std::nullopt); };
    return spawn_job(
        thread_name::print_preview,
        [sender = std::move(sender), document = std::move(document), stop = take_preview_turn()]() mutable {
            run_print_preview(std::move(sender), std::move(document), std::move(stop));
        },
        std::move(failed));
}

bool start_refresh(RefreshSender sender) {
    auto failed = [tx = sender.clone()](std::string_view why) {
        tx.send(failed_snapshot("the refresh failed: " + std::string(why)));
    };
    return spawn_job(
        thread_name::refresh, [sender = std::move(sender)]() mutable { run_refresh(std::move(sender)); },
        std::move(failed));
}

bool start_page_edit(MessageSender sender, model::ScannedPage page, jobs::EditRequest request) {
    auto failed = [tx = sender.clone(), encoded = page.encoded, kind = request.kind](std::string_view why) {
        tx.send(model::msg::PageEditFinished{encoded, kind,
                                             std::unexpected("could not update the scanned page: " + std::string(why))});
    };
    return spawn_job(
        thread_name::page_edit,
        [sender = std::move(sender), page = std::move(page), request]() mutable {
            run_page_edit(std::move(sender), std::move(page), request);
        },
        std::move(failed));
}

bool start_save_document(MessageSender sender, std::filesystem::path target, std::vector<model::ScannedPage> pages,
                         OutcomeTexts texts) {
    auto failed = [tx = sender.clone(), notice = OutcomeTexts(texts).notice_for(false)](std::string_view) {
        tx.send(model::msg::DocumentSaveFinished{notice, {}});
    };
    return spawn_job(
        thread_name::save_scanned_file,
        [sender = std::move(sender), target = std::move(target), pages = std::move(pages),
         texts = std::move(texts)]() mutable {
            run_save_document(std::move(sender), std::move(target), std::move(pages), std::move(texts));
        },
        std::move(failed));
}

}  // namespace pagewell::jobs
