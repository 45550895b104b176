#include "jobs/save_document.hpp"

#include <exception>

#include "jobs/save_file.hpp"
#include "pdf/build_pdf.hpp"

namespace pagewell::jobs {

surface::Notice nothing_to_save_notice(std::string failure_title) {
    return surface::Notice{std::move(failure_title),
                           "The document has no page that can be saved. Scan a page, then save again.", false};
}

namespace {

surface::msg::DocumentSaveFinished save_document(const std::filesystem::path& target,
                                                 const std::vector<surface::ScannedPage>& pages,
                                                 surface::OutcomeTexts texts) {
    auto file = pdf::build_pdf_from_scans(pages);
    if (!file) {
        if (file.error() == pdf::PdfFailure::NoUsablePage) return {nothing_to_save_notice(texts.failure_title), {}};
        return {std::move(texts).notice_for(false), {}};
    }
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*file));
    if (!write_file_synced(target, bytes)) return {std::move(texts).notice_for(false), {}};
    std::vector<surface::SharedBytes> saved;
    saved.reserve(pages.size());
    for (const surface::ScannedPage& page : pages) saved.push_back(page.encoded);
    return {std::move(texts).notice_for(true), std::move(saved)};
}

}  // namespace

void run_save_document(MessageSender sender, std::filesystem::path target, std::vector<surface::ScannedPage> pages,
                       surface::OutcomeTexts texts) {
    surface::Notice failed = surface::OutcomeTexts(texts).notice_for(false);
    surface::msg::DocumentSaveFinished finished{std::move(failed), {}};
    // Building the file of many large pages can run out of memory; that is this save's failure.
    try {
        finished = save_document(target, pages, std::move(texts));
    } catch (...) {
    }
    sender.send(std::move(finished));
}

}  // namespace pagewell::jobs
