#include <utility>

#include "jobs/recognize.hpp"
#include "jobs/start.hpp"
#include "surface/dispatch.hpp"
#include "surface/page_edit.hpp"
#include "vask_ui/portal/clipboard.hpp"
#include "vask_ui/portal/pick.hpp"

namespace pagewell::surface::dispatch {

namespace {

using vask_ui::widget::image_crop::CropSelection;

constexpr CropSelection kWholePage{0.0, 0.0, 1.0, 1.0};

ScannedPage* page_at_index(Pagewell& s) { return s.page_index < s.pages.size() ? &s.pages[s.page_index] : nullptr; }

void refresh_page_copy(Pagewell& s) { s.current_page = copy_shown_page(page_at_index(s)); }

void reset_crop(Pagewell& s) { (void)s.crop.publish(kWholePage); }

void after_page_move(Pagewell& s) {
    refresh_page_copy(s);
    reset_crop(s);
    s.show_scan_screen();
}

Notice failure(std::string title, std::string body) { return Notice{std::move(title), std::move(body), false}; }

ScanSettings settings_for(std::uint64_t resolution, std::uint64_t color, std::uint64_t source) {
    ScanSettings settings;
    settings.dpi = resolution == 0 ? 150 : resolution == 2 ? 600 : 300;
    settings.color_mode = color == 1 ? ColorMode::Grayscale : color == 2 ? ColorMode::Text : ColorMode::Color;
    settings.paper_source =
        source == 1 ? PaperSource::Feeder : source == 2 ? PaperSource::TwoSided : PaperSource::Flatbed;
    return settings;
}

void open_save_chooser(Pagewell& s, bool as_document) {
    using vask_ui::portal::PickRequest;
    s.save_as_document = as_document;
    PickRequest request = as_document
                              ? PickRequest::save("Save scanned document", "Save", "Scanned document.pdf")
                                    .thread_name("pagewell-scan-document-save-picker")
                              : PickRequest::save("Save scanned page", "Save", "Scanned page.png")
                                    .thread_name("pagewell-scan-save-picker");
    s.save_pick_rx = std::move(request).send();
}

// Stores an edited picture on the page once its PNG exists, so that a failed encoding leaves
// the page whole and consistent: pixels, size and encoded file all of the old picture.
std::optional<std::string> store_edit(ScannedPage& page, std::expected<Picture, std::string> edited,
                                      const char* status) {
    if (!edited) return std::move(edited.error());
    auto png = encode_png(*edited);
    if (!png) return std::move(png.error());
    page.width = edited->width;
    page.height = edited->height;
    page.rgba = std::move(edited->rgba);
    page.encoded = std::move(*png);
    page.text.reset();
    page.status = status;
    page.text_stale = true;
    page.recognizing = false;
    return std::nullopt;
}

void rotate_page(Pagewell& s) {
    ScannedPage* page = page_at_index(s);
    if (page == nullptr) {
        s.show_scan_screen();
        return;
    }
    if (auto error = store_edit(*page, rotate_right(*page), "Text recognition needs updating after rotation.")) {
        s.notice = failure("Could not rotate this page", std::move(*error));
    } else {
        refresh_page_copy(s);
        s.notice.reset();
    }
    s.show_scan_screen();
}

void apply_crop(Pagewell& s) {
    const CropSelection selection = s.crop.get();
    if (selection == kWholePage) return;
    ScannedPage* page = page_at_index(s);
    if (page == nullptr) {
        s.show_scan_screen();
        return;
    }
    std::optional<std::string> error;
    if (!crop_selection_valid(selection)) {
        error = "crop selection was invalid";
    } else {
        const PixelRect rect = crop_rectangle(selection, page->width, page->height);
        error = store_edit(*page, crop_picture(*page, rect), "Text recognition needs updating after cropping.");
    }
    if (error) {
        s.notice = failure("Could not crop this page", std::move(*error));
    } else {
        refresh_page_copy(s);
        reset_crop(s);
        s.notice.reset();
    }
    s.show_scan_screen();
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
    if (found == s.pages.size()) return;
    ScannedPage& page = s.pages[found];
    if (m.result) {
        page.text = std::move(m.result->text);
        page.status = std::move(m.result->status);
        page.text_stale = false;
        page.recognizing = false;
    } else {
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
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

void apply_scan_message(Pagewell& s, SurfaceMessage message) {
    std::visit(
        Overloaded{
            [&](msg::OpenScan&) {
                s.notice.reset();
                s.current_page.reset();
                s.pages.clear();
                s.page_index = 0;
                s.scanning = false;
                s.chosen_scanner.reset();
                if (s.snapshot && s.snapshot->scanners && !s.snapshot->scanners->empty())
                    s.chosen_scanner = s.snapshot->scanners->front().id;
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
                if (s.current_page && !s.save_pick_rx) open_save_chooser(s, false);
            },
            [&](msg::SaveScannedDocument&) {
                if (!s.pages.empty() && !s.save_pick_rx) open_save_chooser(s, true);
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
                s.current_page.reset();
                s.show_scan_screen();
            },
            [&](msg::PreviousPage&) {
                if (s.page_index > 0) --s.page_index;
                after_page_move(s);
            },
            [&](msg::NextPage&) {
                if (s.page_index + 1 < s.pages.size()) ++s.page_index;
                after_page_move(s);
            },
            [&](msg::MovePageEarlier&) {
                if (s.page_index > 0 && s.page_index < s.pages.size()) {
                    std::swap(s.pages[s.page_index], s.pages[s.page_index - 1]);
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
                    s.page_index = s.pages.empty() ? 0 : std::min(s.page_index, s.pages.size() - 1);
                }
                after_page_move(s);
            },
            [&](msg::RotatePage&) { rotate_page(s); },
            [&](msg::ApplyCrop&) { apply_crop(s); },
            [&](msg::RecognizePage&) {
                ScannedPage* page = page_at_index(s);
                if (page == nullptr || page->recognizing) return;
                page->recognizing = true;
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
            [](auto&) {},
        },
        message);
}

}  // namespace pagewell::surface::dispatch
