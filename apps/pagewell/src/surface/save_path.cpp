#include <string>

#include "jobs/start.hpp"
#include "pdf/build_pdf.hpp"
#include "surface/dispatch.hpp"
#include "surface/file_name.hpp"
#include "surface/pagewell.hpp"

namespace pagewell::surface {

void Pagewell::save_picked(std::filesystem::path path, bool as_document) {
    path = with_default_extension(std::move(path), as_document ? "pdf" : "png");
    SharedBytes bytes;
    if (as_document) {
        bytes = std::make_shared<const std::vector<std::uint8_t>>(pdf::build_pdf_from_scans(pages));
    } else {
        // The page under review was left while the chooser was open: there is nothing to save.
        if (!current_page) return;
        bytes = current_page->encoded;
    }
    if (bytes == nullptr || bytes->empty()) return;
    const std::string name = utf8_file_name(path).value_or("the page");
    OutcomeTexts texts{as_document ? "Scanned document saved" : "Scanned page saved", "Saved " + name + ".",
                       as_document ? "Could not save scanned document" : "Could not save scanned page",
                       "Choose another location and try again."};
    dispatch::start_notice_job(*this, std::move(texts), [&](OutcomeTexts t) {
        return jobs::start_save_scanned_file(message_tx.clone(), std::move(path), std::move(bytes), std::move(t));
    });
}

}  // namespace pagewell::surface
