#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "jobs/start.hpp"
#include "screens/labels.hpp"
#include "surface/dispatch.hpp"
#include "surface/file_name.hpp"
#include "vask_ui/portal/pick.hpp"

namespace pagewell::surface::dispatch {

namespace {

// 1 to 99, rounded to the nearest whole number with ties to the even one; 1 for a non-number.
std::uint16_t copies_to_print(double value) {
    if (!std::isnan(value)) value = std::clamp(value, 1.0, 99.0);
    // Written with no decimals (ties to even), then read back: "nan" does not read as a number.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 0);
    if (written.ec != std::errc{}) return 1;
    std::uint16_t copies = 0;
    const auto [end, error] = std::from_chars(text, written.ptr, copies);
    if (error != std::errc{} || end != written.ptr) return 1;
    return copies;
}

void reset_print_choices(Pagewell& s) {
    // A refused publication leaves the earlier value; nothing more can be done about it here.
    (void)s.copies.publish(1.0);
    (void)s.two_sided.publish(false);
}

// The running preview's answer would go nowhere, so its drawing stops too.
void forget_preview(Pagewell& s) {
    s.print_preview = PreviewUnavailable{};
    s.preview_rx.reset();
    jobs::stop_print_preview();
}

}  // namespace

void Handlers::operator()(msg::ChooseDocument&) const {
    if (s.document_pick_rx) return;
    reset_print_choices(s);
    forget_preview(s);
    using vask_ui::portal::FileFilter;
    using vask_ui::portal::PickRequest;
    FileFilter filter = FileFilter("Documents and images")
                            .mimetype("application/pdf")
                            .mimetype("image/png")
                            .mimetype("image/jpeg")
                            .mimetype("text/plain");
    s.document_pick_rx = PickRequest::open("Choose a document to print", "Choose")
                             .thread_name("pagewell-document-picker")
                             .filter(std::move(filter))
                             .all_files()
                             .send();
}

void Handlers::operator()(msg::SelectPrinter& m) const {
    s.chosen_printer = std::move(m.queue);
    s.show_print_screen();
}

void Handlers::operator()(msg::SubmitPrint&) const {
    std::optional<std::filesystem::path> document = std::exchange(s.document, std::nullopt);
    std::optional<std::string> queue = std::exchange(s.chosen_printer, std::nullopt);
    if (!document || !queue) return;
    const std::string name = utf8_file_name(*document).value_or("Document");
    const std::string printer = screens::display_name(*queue);
    forget_preview(s);
    const std::uint16_t copies = copies_to_print(s.copies.get());
    const bool two_sided = s.two_sided.get();
    OutcomeTexts texts{"Document sent to printer", name + " was sent to " + printer + ".",
                       "Could not print document",
                       name + " was not sent. Check the printer and try again."};
    start_notice_job(s, std::move(texts), [&](OutcomeTexts t) {
        return jobs::start_print_document(s.message_tx.clone(), std::move(*queue), std::move(*document), copies,
                                          two_sided, std::move(t));
    });
}

void Handlers::operator()(msg::CancelPrint&) const {
    s.document.reset();
    forget_preview(s);
    s.chosen_printer.reset();
    reset_print_choices(s);
    s.show_main_screen();
}

}  // namespace pagewell::surface::dispatch
