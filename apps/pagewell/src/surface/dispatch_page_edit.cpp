#include <algorithm>

#include "jobs/page_edit.hpp"
#include "jobs/start.hpp"
#include "surface/dispatch_scan.hpp"

namespace pagewell::surface::dispatch {

namespace {

const char* failure_title(PageEdit edit) {
    return edit == PageEdit::Cropping ? "Could not crop this page" : "Could not rotate this page";
}

const char* busy_body(PageEdit running) {
    return running == PageEdit::Cropping ? "The page is still being cropped. Try again when it is done."
                                         : "The page is still being rotated. Try again when it is done.";
}

const char* needs_update_status(PageEdit edit) {
    return edit == PageEdit::Cropping ? "Text recognition needs updating after cropping."
                                      : "Text recognition needs updating after rotation.";
}

// A page takes one edit at a time: the next one would start from the picture that is about to
// be replaced, so it is refused with a notice instead of being lost when the first one lands.
bool refused_while_editing(Pagewell& s, const ScannedPage& page, PageEdit wanted) {
    if (page.editing == PageEdit::None) return false;
    s.notice = failure(failure_title(wanted), busy_body(page.editing));
    s.show_scan_screen();
    return true;
}

// Hands the edit to a job; the page shows that it is being edited until the job answers.
void start_edit(Pagewell& s, ScannedPage& page, jobs::EditRequest request) {
    if (!jobs::start_page_edit(s.message_tx.clone(), page.clone(), request)) {
        s.notice = failure(failure_title(request.kind),
                           "could not update the scanned page: the work could not be started");
        s.show_scan_screen();
        return;
    }
    page.editing = request.kind;
    refresh_page_copy(s);
    s.notice.reset();
    s.show_scan_screen();
}

}  // namespace

std::size_t page_with_picture(const std::vector<ScannedPage>& pages, const SharedBytes& picture) {
    const auto found = std::ranges::find_if(pages, [&](const ScannedPage& page) { return page.encoded == picture; });
    return static_cast<std::size_t>(found - pages.begin());
}

bool any_page_editing(const std::vector<ScannedPage>& pages) {
    return std::ranges::any_of(pages, [](const ScannedPage& page) { return page.editing != PageEdit::None; });
}

void Handlers::operator()(msg::RotatePage&) const {
    ScannedPage* page = page_at_index(s);
    if (page == nullptr) {
        s.show_scan_screen();
        return;
    }
    if (refused_while_editing(s, *page, PageEdit::Rotating)) return;
    start_edit(s, *page, jobs::EditRequest{PageEdit::Rotating, {}});
}

void Handlers::operator()(msg::ApplyCrop&) const {
    const CropSelection selection = s.crop.get();
    if (selection == kWholePage) return;
    ScannedPage* page = page_at_index(s);
    if (page == nullptr) {
        s.show_scan_screen();
        return;
    }
    if (refused_while_editing(s, *page, PageEdit::Cropping)) return;
    if (!jobs::crop_selection_valid(selection)) {
        s.notice = failure("Could not crop this page", "crop selection was invalid");
        s.show_scan_screen();
        return;
    }
    start_edit(s, *page,
               jobs::EditRequest{PageEdit::Cropping, jobs::crop_rectangle(selection, page->width, page->height)});
}

void Handlers::operator()(msg::PageEditFinished& m) const {
    // A page removed meanwhile takes nothing.
    const std::size_t found = page_with_picture(s.pages, m.page);
    if (found == s.pages.size()) return;
    ScannedPage& page = s.pages[found];
    const bool shown = found == s.page_index;
    page.editing = PageEdit::None;
    // The former picture's buffers, held until the screen no longer shows them.
    std::vector<SharedBytes> replaced;
    if (m.result) {
        replaced = {std::move(page.rgba), std::move(page.encoded), std::move(m.page)};
        // Pixels, size and file change together, so the page never describes two pictures.
        page.width = m.result->width;
        page.height = m.result->height;
        page.rgba = std::move(m.result->rgba);
        page.encoded = std::move(m.result->encoded);
        page.text.reset();
        page.status = needs_update_status(m.edit);
        page.text_stale = true;
        page.recognizing = false;
        s.notice.reset();
        // The selection was drawn on the old picture of the page on screen.
        if (shown && s.current_page && m.edit == PageEdit::Cropping) reset_crop(s);
    } else {
        s.notice = failure(failure_title(m.edit), std::move(m.result.error()));
    }
    // Only a page under review is on screen; elsewhere the change shows when the page is next.
    if (s.current_page) {
        if (shown) refresh_page_copy(s);
        s.show_scan_screen();
    }
    jobs::release_elsewhere(std::move(replaced));
}

}  // namespace pagewell::surface::dispatch
