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

using surface::OutcomeTexts;

bool start_add_printer(MessageSender sender, std::string uri, std::string name, OutcomeTexts texts) {
    return spawn_named(thread_name::add_printer, [sender = std::move(sender), uri = std::move(uri),
                                                  name = std::move(name), texts = std::move(texts)]() mutable {
        run_add_printer(std::move(sender), std::move(uri), std::move(name), std::move(texts));
    });
}

bool start_set_default(MessageSender sender, std::string queue, OutcomeTexts texts) {
    return spawn_named(thread_name::set_default,
                       [sender = std::move(sender), queue = std::move(queue), texts = std::move(texts)]() mutable {
                           run_set_default(std::move(sender), std::move(queue), std::move(texts));
                       });
}

bool start_set_enabled(MessageSender sender, std::string queue, bool enabled, OutcomeTexts texts) {
    return spawn_named(thread_name::set_enabled, [sender = std::move(sender), queue = std::move(queue), enabled,
                                                  texts = std::move(texts)]() mutable {
        run_set_enabled(std::move(sender), std::move(queue), enabled, std::move(texts));
    });
}

bool start_cancel_job(MessageSender sender, std::string job_id, OutcomeTexts texts) {
    return spawn_named(thread_name::cancel_job,
                       [sender = std::move(sender), job_id = std::move(job_id), texts = std::move(texts)]() mutable {
                           run_cancel_job(std::move(sender), std::move(job_id), std::move(texts));
                       });
}

bool start_retry_job(MessageSender sender, std::string job_id, OutcomeTexts texts) {
    return spawn_named(thread_name::retry_job,
                       [sender = std::move(sender), job_id = std::move(job_id), texts = std::move(texts)]() mutable {
                           run_retry_job(std::move(sender), std::move(job_id), std::move(texts));
                       });
}

bool start_print_document(MessageSender sender, std::string queue, std::filesystem::path document,
                          std::uint16_t copies, bool two_sided, OutcomeTexts texts) {
    return spawn_named(thread_name::print_document,
                       [sender = std::move(sender), queue = std::move(queue), document = std::move(document), copies,
                        two_sided, texts = std::move(texts)]() mutable {
                           run_print_document(std::move(sender), std::move(queue), std::move(document), copies,
                                              two_sided, std::move(texts));
                       });
}

bool start_save_scanned_file(MessageSender sender, std::filesystem::path target, surface::SharedBytes bytes,
                             OutcomeTexts texts) {
    return spawn_named(thread_name::save_scanned_file,
                       [sender = std::move(sender), target = std::move(target), bytes = std::move(bytes),
                        texts = std::move(texts)]() mutable {
                           save_scanned_file(std::move(sender), std::move(target), std::move(bytes),
                                             std::move(texts));
                       });
}

bool start_discovery(MessageSender sender) {
    return spawn_named(thread_name::discovery,
                       [sender = std::move(sender)]() mutable { run_discovery(std::move(sender)); });
}

bool start_scan(MessageSender sender, std::string scanner_id, std::string language_code, std::string language_name,
                surface::ScanSettings settings) {
    return spawn_named(thread_name::scan, [sender = std::move(sender), scanner_id = std::move(scanner_id),
                                           language_code = std::move(language_code),
                                           language_name = std::move(language_name), settings]() mutable {
        run_scan(std::move(sender), std::move(scanner_id), std::move(language_code), std::move(language_name),
                 settings);
    });
}

bool start_recognition(MessageSender sender, std::string language, surface::SharedBytes rgba,
                       surface::SharedBytes encoded, std::uint32_t width, std::uint32_t height) {
    return spawn_named(thread_name::recognition,
                       [sender = std::move(sender), language = std::move(language), rgba = std::move(rgba),
                        encoded = std::move(encoded), width, height]() mutable {
                           run_recognition(std::move(sender), std::move(language), std::move(rgba),
                                           std::move(encoded), width, height);
                       });
}

bool start_print_preview(PreviewSender sender, std::filesystem::path document) {
    return spawn_named(thread_name::print_preview, [sender = std::move(sender), document = std::move(document),
                                                    stop = take_preview_turn()]() mutable {
        run_print_preview(std::move(sender), std::move(document), std::move(stop));
    });
}

bool start_refresh(RefreshSender sender) {
    return spawn_named(thread_name::refresh,
                       [sender = std::move(sender)]() mutable { run_refresh(std::move(sender)); });
}

bool start_page_edit(MessageSender sender, surface::ScannedPage page, surface::EditRequest request) {
    return spawn_named(thread_name::page_edit,
                       [sender = std::move(sender), page = std::move(page), request]() mutable {
                           run_page_edit(std::move(sender), std::move(page), request);
                       });
}

bool start_save_document(MessageSender sender, std::filesystem::path target, std::vector<surface::ScannedPage> pages,
                         OutcomeTexts texts) {
    return spawn_named(thread_name::save_scanned_file,
                       [sender = std::move(sender), target = std::move(target), pages = std::move(pages),
                        texts = std::move(texts)]() mutable {
                           run_save_document(std::move(sender), std::move(target), std::move(pages),
                                             std::move(texts));
                       });
}

}  // namespace pagewell::jobs
