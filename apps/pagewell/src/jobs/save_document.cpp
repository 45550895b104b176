/*
 * Turns scanned pages into one PDF in memory, writes it to disk and reports the outcome.
 * run_save_document prepares a failure answer first, then lets save_document replace it. The
 * target is not touched until the whole PDF has been built, so a page set that cannot be built
 * leaves an existing file as it was.
 */
#include "jobs/save_document.hpp"

#include <exception>

#include "jobs/save_file.hpp"
#include "media/pdf/build_pdf.hpp"

namespace pagewell::jobs {

model::Notice nothing_to_save_notice(std::string failure_title) {
    return model::Notice{std::move(failure_title),
                         "The document has no page that can be saved. Scan a page, then save again.", false};
}

std::vector<media::pdf::RgbaPage> pdf_pages_of(const std::vector<model::ScannedPage>& pages) {
    std::vector<media::pdf::RgbaPage> input;
    input.reserve(pages.size());
    for (const model::ScannedPage& page : pages) input.push_back({page.rgba, page.width, page.height, page.text});
    return input;
}

bool has_usable_page(const std::vector<model::ScannedPage>& pages) {
    // Converts the pages just as the save does, so both judge the same input.
    return media::pdf::has_usable_page(pdf_pages_of(pages));
}

namespace {

model::msg::DocumentSaveFinished save_document(const std::filesystem::path& target,
                                               const std::vector<model::ScannedPage>& pages,
                                               model::OutcomeTexts texts, ExistingFile existing) {
    auto file = media::pdf::build_pdf_from_scans(pdf_pages_of(pages));
    if (!file) {
        // Having no usable page gets its own explanation under the caller's failure title; other
        // build failures use the caller's failure notice.
        if (file.error() == media::pdf::PdfFailure::NoUsablePage)
            return {nothing_to_save_notice(texts.failure_title), {}};
        return {std::move(texts).notice_for(false), {}};
    }
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*file));
    if (!write_file_synced(target, bytes, existing)) return {std::move(texts).notice_for(false), {}};
    // The list is filled only after the write succeeded; the failure returns above leave it empty.
    std::vector<model::SharedBytes> saved;
    saved.reserve(pages.size());
    for (const model::ScannedPage& page : pages) saved.push_back(page.encoded);
    return {std::move(texts).notice_for(true), std::move(saved)};
}

}  // namespace

void run_save_document(MessageSender sender, std::filesystem::path target, std::vector<model::ScannedPage> pages,
                       model::OutcomeTexts texts, ExistingFile existing) {
    // Made from a copy, because the texts are moved into the call below and could not be relied on
    // once it has thrown.
    model::Notice failed = model::OutcomeTexts(texts).notice_for(false);
    model::msg::DocumentSaveFinished finished{std::move(failed), {}};
    // Building the file of many large pages can run out of memory; that is this save's failure.
    try {
        // The assignment happens only if the call returns. If it throws, the prepared failure
        // stays in place and is sent, so an answer goes out either way.
        finished = save_document(target, pages, std::move(texts), existing);
    } catch (...) {
    }
    sender.send(std::move(finished));
}

}  // namespace pagewell::jobs
