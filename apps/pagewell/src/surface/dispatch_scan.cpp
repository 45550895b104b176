/*
 * Runs the scan workflow: choosing a scanner, scanning, arranging pages, recognizing text and
 * saving. The scanned pages live in s.pages, s.page_index selects one, and s.current_page is a
 * separate copy of it for the screen, so a change to a page must be followed by refresh_page_copy
 * before the screen is shown. Scans and recognition run as jobs that answer with messages; a job
 * that cannot start is answered here with the same message carrying an error, so both failures
 * take one path.
 */
#include <utility>

#include "jobs/recognize.hpp"
#include "jobs/start.hpp"
#include "surface/dispatch_scan.hpp"
#include "vask_ui/portal/clipboard.hpp"
#include "vask_ui/portal/pick.hpp"

namespace pagewell::surface::dispatch {

namespace {

// Turns the option indexes picked on screen into scan settings. Only the resolution lookup is
// handed a default index explicitly.
ScanSettings settings_for(std::uint64_t resolution, std::uint64_t color, std::uint64_t source) {
    ScanSettings settings;
    settings.dpi = model::option_value(model::kResolutionOptions, resolution, model::kDefaultResolutionIndex);
    settings.color_mode = model::option_value(model::kColorOptions, color);
    settings.paper_source = model::option_value(model::kSourceOptions, source);
    return settings;
}

// The order matters: the copy and the crop must belong to the newly selected page before the
// screen is built. The crop is reset to the whole page because a selection drawn on one page means
// nothing on another.
void after_page_move(Pagewell& s) {
    refresh_page_copy(s);
    reset_crop(s);
    s.show_scan_screen();
}

void open_save_chooser(Pagewell& s, bool as_document) {
    using vask_ui::portal::PickRequest;
    // Recorded before the request is sent, since both kinds of save share save_pick_rx and the
    // kind cannot be told from the receiver.
    s.save_as_document = as_document;
    PickRequest request = as_document
                              ? PickRequest::save("Save scanned document", "Save", "Scanned document.pdf")
                                    .thread_name("pagewell-scan-document-save-picker")
                              : PickRequest::save("Save scanned page", "Save", "Scanned page.png")
                                    .thread_name("pagewell-scan-save-picker");
    s.save_pick_rx = std::move(request).send();
}

// A save would take the picture that an edit is about to replace; it is refused until then.
bool save_refused_while_editing(Pagewell& s, bool as_document) {
    // A document is held back by an edit on any page, a single page only by its own. The
    // single-page test reads the shown copy, so the editing mark must have been copied there.
    const bool editing = as_document ? any_page_editing(s.pages)
                                     : s.current_page && s.current_page->editing != PageEdit::None;
    if (!editing) return false;
    s.notice = failure(as_document ? "Could not save scanned document" : "Could not save scanned page",
                       std::string(kSaveWaitsForEdit));
    s.show_scan_screen();
    return true;
}

// True when the pages are, in order, the very pages that the last document save wrote.
bool document_saved(const Pagewell& s) {
    // An empty record means that no document save is remembered, so it never counts as saved, even
    // when there are no pages either.
    if (s.saved_document.empty() || s.saved_document.size() != s.pages.size()) return false;
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
        // Buffers are compared by identity, so order counts: with A, B saved, the pages B, A do
        // not match, nor does A with a rotated B, which has a new buffer. The null test comes
        // first because lock() on an expired entry gives null, and two nulls would otherwise
        // match.
        if (s.pages[i].encoded == nullptr || s.pages[i].encoded != s.saved_document[i].lock()) return false;
    }
    return true;
}

void recognition_finished(Pagewell& s, msg::RecognitionFinished& m) {
    std::size_t found = s.pages.size();
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
        // The buffer itself names the page; a copy with the same bytes is another picture.
        if (s.pages[i].encoded == m.page) {
            found = i;
            break;
        }
    }
    // The page was removed, or an edit gave it a new picture while recognition ran; text read from
    // the old picture must not land on it.
    if (found == s.pages.size()) return;
    ScannedPage& page = s.pages[found];
    if (m.result) {
        page.text = std::move(m.result->text);
        page.status = std::move(m.result->status);
        page.text_stale = false;
        page.recognizing = false;
    } else {
        // Text, status and the stale mark keep their earlier values on failure; only the running
        // mark is cleared, so recognition can be asked for again.
        page.recognizing = false;
        s.notice = failure("Text was not updated", std::move(m.result.error()));
    }
    if (found == s.page_index) refresh_page_copy(s);
    s.show_scan_screen();
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    // The second search cannot fail, because a character other than space was already found. For "
    // ab " first is 2 and the last match is 3, giving a length of 2.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

// The message is taken by value, so the handlers may move strings and pages out of it.
void apply_scan_message(Pagewell& s, SurfaceMessage message) {
    // A lambda for the exact message type is preferred over the `auto&` one, which lets the visit
    // compile for the whole variant and does nothing. A scan message added later therefore needs
    // its own lambda here to have an effect.
    std::visit(
        Overloaded{
            [&](msg::OpenScan&) {
                s.notice.reset();
                s.scanning = false;
                s.chosen_scanner.reset();
                // The first scanner listed is preselected. With none, chosen_scanner stays empty
                // and StartScan returns at once.
                if (s.snapshot && s.snapshot->scanners && !s.snapshot->scanners->empty())
                    s.chosen_scanner = s.snapshot->scanners->front().id;
                // Unsaved pages wait here until they are saved or removed; a document that is
                // safe in a file makes way for a new one.
                if (document_saved(s)) {
                    s.pages.clear();
                    s.saved_document.clear();
                }
                // Brings the index back into range, or to 0 when there are no pages: index 3 with
                // 2 pages becomes 1.
                if (s.page_index >= s.pages.size()) s.page_index = s.pages.empty() ? 0 : s.pages.size() - 1;
                refresh_page_copy(s);
                s.show_scan_screen();
            },
            [&](msg::SelectScanner& m) {
                s.chosen_scanner = std::move(m.scanner_id);
                s.show_scan_screen();
            },
            [&](msg::StartScan&) {
                if (!s.chosen_scanner) return;
                const ScanSettings settings =
                    settings_for(s.resolution_index.get(), s.color_index.get(), s.source_index.get());
                const RecognitionLanguage language = RecognitionLanguage::for_index(s.language_index.get());
                s.scanning = true;
                s.show_scan_screen();
                if (!jobs::start_scan(s.message_tx.clone(), *s.chosen_scanner, std::string(language.code),
                                      std::string(language.display_name), settings)) {
                    // Answered as a failed scan, so "Scan page" comes back with the failure notice.
                    s.message_tx.send(msg::ScanFinished{std::unexpected("the scan could not start")});
                }
            },
            [&](msg::ScanFinished& m) {
                s.scanning = false;
                if (m.result) {
                    // The list gets a clone and the shown copy takes the original, so the clone
                    // has to be made before the move. The new page goes last and is selected:
                    // after two earlier pages its index is 2.
                    s.pages.push_back(m.result->clone());
                    s.page_index = s.pages.size() - 1;
                    s.current_page = std::move(*m.result);
                    reset_crop(s);
                } else {
                    s.notice = failure("Could not scan this page",
                                       "Check that the scanner is connected and the paper is positioned, then try "
                                       "again.");
                }
                s.show_scan_screen();
            },
            [&](msg::SaveScannedPage&) {
                // The open chooser is tested before the edit check, so a second click while
                // choosing a file raises no notice.
                if (!s.current_page || s.save_pick_rx || save_refused_while_editing(s, false)) return;
                open_save_chooser(s, false);
            },
            [&](msg::SaveScannedDocument&) {
                if (s.pages.empty() || s.save_pick_rx || save_refused_while_editing(s, true)) return;
                open_save_chooser(s, true);
            },
            [&](msg::CopyRecognizedText&) {
                if (!s.current_page || !s.current_page->text) return;
                const std::string_view text = trimmed(*s.current_page->text);
                if (text.empty()) return;
                if (vask_ui::text_selection::clipboard_copy(text)) {
                    s.notice = Notice{"Text copied", "Paste the recognized text into any app.", true};
                } else {
                    s.notice = failure("Could not copy the text", "The clipboard is not available. Try again.");
                }
                s.show_scan_screen();
            },
            [&](msg::ScanAnotherPage&) {
                s.notice.reset();
                // Only the shown copy is dropped. The pages and the index stay, and moving between
                // pages brings a copy back.
                s.current_page.reset();
                s.show_scan_screen();
            },
            [&](msg::PreviousPage&) {
                if (s.page_index > 0) --s.page_index;
                after_page_move(s);
            },
            [&](msg::NextPage&) {
                // Adding to the index rather than subtracting from the size keeps the test right
                // for an empty list, where size() - 1 would wrap around.
                if (s.page_index + 1 < s.pages.size()) ++s.page_index;
                after_page_move(s);
            },
            [&](msg::MovePageEarlier&) {
                if (s.page_index > 0 && s.page_index < s.pages.size()) {
                    std::swap(s.pages[s.page_index], s.pages[s.page_index - 1]);
                    // The index follows the moved page, so the same page stays selected.
                    --s.page_index;
                }
                after_page_move(s);
            },
            [&](msg::MovePageLater&) {
                if (s.page_index + 1 < s.pages.size()) {
                    std::swap(s.pages[s.page_index], s.pages[s.page_index + 1]);
                    ++s.page_index;
                }
                after_page_move(s);
            },
            [&](msg::RemovePage&) {
                if (s.page_index < s.pages.size()) {
                    s.pages.erase(s.pages.begin() + static_cast<std::ptrdiff_t>(s.page_index));
                    // The index now names the page that followed the removed one, or the new last
                    // page: removing index 2 of 3 gives 1, removing index 0 leaves 0.
                    s.page_index = s.pages.empty() ? 0 : std::min(s.page_index, s.pages.size() - 1);
                }
                after_page_move(s);
            },
            [&](msg::RotatePage&) { rotate_page(s); },
            [&](msg::ApplyCrop&) { apply_crop(s); },
            [&](msg::RecognizePage&) {
                ScannedPage* page = page_at_index(s);
                if (page == nullptr || page->recognizing) return;
                // Set before the copy is refreshed so that the screen shows the running state too;
                // it also makes a second request for this page return early.
                page->recognizing = true;
                // The job is given the encoded buffer along with the pixels because
                // recognition_finished finds the page again by that buffer, even if the page has
                // moved in the list.
                const ScannedPage job_page = page->clone();
                refresh_page_copy(s);
                s.show_scan_screen();
                if (!jobs::start_recognition(s.message_tx.clone(), job_page.language, job_page.rgba,
                                             job_page.encoded, job_page.width, job_page.height)) {
                    // Answered as a failed recognition: the page is free again and the notice says so.
                    s.message_tx.send(msg::RecognitionFinished{
                        job_page.encoded, std::unexpected(std::string(jobs::recognition_failed))});
                }
            },
            [&](msg::RecognitionFinished& m) { recognition_finished(s, m); },
            [&](msg::PageEditFinished& m) { page_edit_finished(s, m); },
            [&](msg::DocumentSaveFinished& m) {
                // An empty list leaves the earlier record alone. The record is read through
                // lock(), so it does not keep the pictures of removed pages alive.
                if (!m.saved_pages.empty()) s.saved_document.assign(m.saved_pages.begin(), m.saved_pages.end());
                // Otherwise the outcome of a save like any other.
                apply_device_message(s, msg::OperationFinished{std::move(m.notice)});
            },
            [](auto&) {},
        },
        message);
}

}  // namespace pagewell::surface::dispatch
