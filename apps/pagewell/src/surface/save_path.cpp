#include <string>

#include "jobs/save_document.hpp"
#include "jobs/start.hpp"
#include "surface/dispatch_scan.hpp"
#include "surface/file_name.hpp"
#include "surface/pagewell.hpp"

namespace pagewell::surface {

// Everything slow about a save (building the document's file, writing it) runs in the save job;
// the window only checks that there is something to save and shows that the save is under way.
void Pagewell::save_picked(std::filesystem::path path, bool as_document) {
    const std::filesystem::path chosen = path;
    path = with_default_extension(std::move(path), as_document ? "pdf" : "png");
    // The chooser asked before it returned a name that exists, but nobody asked about the name
    // with the extension added here: a file of that name is kept, and the save fails.
    const jobs::ExistingFile existing = path == chosen ? jobs::ExistingFile::Replace : jobs::ExistingFile::Keep;
    // The page under review was left while the chooser was open, or it has no file of its own:
    // there is nothing to save.
    if (!as_document && (!current_page || current_page->encoded == nullptr || current_page->encoded->empty()))
        return;
    const std::string name = utf8_file_name(path).value_or("the page");
    OutcomeTexts texts{as_document ? "Scanned document saved" : "Scanned page saved", "Saved " + name + ".",
                       as_document ? "Could not save scanned document" : "Could not save scanned page",
                       "Choose another location and try again."};
    const bool editing = as_document ? dispatch::any_page_editing(pages)
                                     : current_page->editing != PageEdit::None;
    if (editing) {
        notice = dispatch::failure(std::move(texts.failure_title), std::string(dispatch::kSaveWaitsForEdit));
    } else if (as_document && !jobs::has_usable_page(pages)) {
        // The pages were removed while the chooser was open, or none of them has a picture.
        notice = jobs::nothing_to_save_notice(std::move(texts.failure_title));
    } else {
        Notice failed = OutcomeTexts(texts).notice_for(false);
        if (!start_save(std::move(path), as_document, std::move(texts), existing)) {
            notice = std::move(failed);
        } else {
            notice = Notice{"Saving…", "Saving " + name + ".", true};
        }
    }
    show_scan_screen();
}

bool Pagewell::start_save(std::filesystem::path path, bool as_document, OutcomeTexts texts,
                          jobs::ExistingFile existing) {
    if (as_document) {
        // The job gets its own copies of the pages; their pixel buffers are shared, not copied.
        return jobs::start_save_document(message_tx.clone(), std::move(path), pages, std::move(texts), existing);
    }
    return jobs::start_save_scanned_file(message_tx.clone(), std::move(path), current_page->encoded,
                                         std::move(texts), existing);
}

}  // namespace pagewell::surface
