/*
 * Each job makes one call into the print service on the thread it runs on, reduces the result to
 * whether it holds a value, and passes that flag with its texts to send_outcome, which turns them
 * into a single message. Senders, strings and paths are taken by value, so a job does not depend
 * on its starter's variables staying alive.
 */
#include "jobs/notice_jobs.hpp"

#include "hostops/printing/printing.hpp"

namespace pagewell::jobs {

namespace hp = hostops::printing;

// The texts are used up here, so a job calls this once, as its last step.
void send_outcome(const MessageSender& sender, bool succeeded, model::OutcomeTexts texts) {
    // The receiver may be gone with its window; then nobody needs the notice.
    sender.send(model::msg::OperationFinished{std::move(texts).notice_for(succeeded)});
}

void run_add_printer(MessageSender sender, std::string uri, std::string name, model::OutcomeTexts texts) {
    const bool ok = hp::add_driverless(uri, name).has_value();
    send_outcome(sender, ok, std::move(texts));
}

void run_set_default(MessageSender sender, std::string queue, model::OutcomeTexts texts) {
    const bool ok = hp::set_default(queue).has_value();
    send_outcome(sender, ok, std::move(texts));
}

void run_set_enabled(MessageSender sender, std::string queue, bool enabled, model::OutcomeTexts texts) {
    const bool ok = hp::set_enabled(queue, enabled).has_value();
    send_outcome(sender, ok, std::move(texts));
}

void run_cancel_job(MessageSender sender, std::string job_id, model::OutcomeTexts texts) {
    const bool ok = hp::cancel_job(job_id).has_value();
    send_outcome(sender, ok, std::move(texts));
}

void run_retry_job(MessageSender sender, std::string job_id, model::OutcomeTexts texts) {
    const bool ok = hp::retry_job(job_id).has_value();
    send_outcome(sender, ok, std::move(texts));
}

void run_print_document(MessageSender sender, std::string queue, std::filesystem::path document,
                        std::uint16_t copies, bool two_sided, model::OutcomeTexts texts) {
    // The call has returned before the texts are moved on, so the notice is never sent ahead of
    // the outcome.
    const bool ok = hp::print_document(queue, document, copies, two_sided).has_value();
    send_outcome(sender, ok, std::move(texts));
}

}  // namespace pagewell::jobs
