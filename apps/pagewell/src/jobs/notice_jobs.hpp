#pragma once

// Jobs that ask the print service for one change and report it as a notice. The back end's
// failure text is dropped: the notice carries only the texts the job was given.

#include <cstdint>
#include <filesystem>
#include <string>

#include "model/message.hpp"
#include "vask_ui/channel.hpp"

namespace pagewell::jobs {

using MessageSender = vask_ui::channel::Sender<model::SurfaceMessage>;

void run_add_printer(MessageSender sender, std::string uri, std::string name, model::OutcomeTexts texts);
void run_set_default(MessageSender sender, std::string queue, model::OutcomeTexts texts);
void run_set_enabled(MessageSender sender, std::string queue, bool enabled, model::OutcomeTexts texts);
void run_cancel_job(MessageSender sender, std::string job_id, model::OutcomeTexts texts);
void run_retry_job(MessageSender sender, std::string job_id, model::OutcomeTexts texts);
void run_print_document(MessageSender sender, std::string queue, std::filesystem::path document,
                        std::uint16_t copies, bool two_sided, model::OutcomeTexts texts);

// Sends OperationFinished with the pair of texts that the outcome picks.
void send_outcome(const MessageSender& sender, bool succeeded, model::OutcomeTexts texts);

}  // namespace pagewell::jobs
