#pragma once

// The dispatcher: one handler per message, each in the file of its area. `Pagewell::apply_message`
// visits the message with `Handlers`, so a message without a handler does not compile.

#include <type_traits>
#include <variant>

#include "surface/pagewell.hpp"

namespace pagewell::surface::dispatch {

// Each call operator takes its message as a plain lvalue reference: no other message converts to
// it, so every message lands on the handler of its own type or on none.
struct Handlers {
    Pagewell& s;

    // Navigation, printers and print jobs, and a request's outcome (dispatch_devices.cpp).
    void operator()(msg::Refresh&) const;
    void operator()(msg::ShowDashboard&) const;
    void operator()(msg::ShowQueue&) const;
    void operator()(msg::ShowHistory&) const;
    void operator()(msg::ShowDiagnostics&) const;
    void operator()(msg::FindPrinters&) const;
    void operator()(msg::DiscoveryFinished&) const;
    void operator()(msg::AddPrinter&) const;
    void operator()(msg::ShowPrinter&) const;
    void operator()(msg::SetDefaultPrinter&) const;
    void operator()(msg::SetPrinterEnabled&) const;
    void operator()(msg::RequestCancelJob&) const;
    void operator()(msg::CancelJob&) const;
    void operator()(msg::RetryJob&) const;
    void operator()(msg::OperationFinished&) const;

    // Printing a chosen document (dispatch_print.cpp).
    void operator()(msg::ChooseDocument&) const;
    void operator()(msg::SelectPrinter&) const;
    void operator()(msg::SubmitPrint&) const;
    void operator()(msg::CancelPrint&) const;

    // Scanning, the pages under review, recognition and saving (dispatch_scan.cpp).
    void operator()(msg::OpenScan&) const;
    void operator()(msg::SelectScanner&) const;
    void operator()(msg::StartScan&) const;
    void operator()(msg::ScanFinished&) const;
    void operator()(msg::SaveScannedPage&) const;
    void operator()(msg::SaveScannedDocument&) const;
    void operator()(msg::CopyRecognizedText&) const;
    void operator()(msg::ScanAnotherPage&) const;
    void operator()(msg::PreviousPage&) const;
    void operator()(msg::NextPage&) const;
    void operator()(msg::MovePageEarlier&) const;
    void operator()(msg::MovePageLater&) const;
    void operator()(msg::RemovePage&) const;
    void operator()(msg::RecognizePage&) const;
    void operator()(msg::RecognitionFinished&) const;
    void operator()(msg::DocumentSaveFinished&) const;

    // Turning and cropping a page (dispatch_page_edit.cpp).
    void operator()(msg::RotatePage&) const;
    void operator()(msg::ApplyCrop&) const;
    void operator()(msg::PageEditFinished&) const;
};

// True when `Visitor` has a call for every alternative of `Variant`.
template <typename Visitor, typename Variant>
inline constexpr bool handles_every_alternative = false;
template <typename Visitor, typename... Alternatives>
inline constexpr bool handles_every_alternative<Visitor, std::variant<Alternatives...>> =
    (std::is_invocable_r_v<void, const Visitor&, Alternatives&> && ...);

static_assert(handles_every_alternative<Handlers, SurfaceMessage>, "every message needs a handler of its own");
// A catch-all call (a template or `auto` parameter) would also take a message that has lost its
// handler, so something that is not a message must find no call.
struct NotAMessage {};
static_assert(!std::is_invocable_v<const Handlers&, NotAMessage&>, "the handlers must not have a catch-all");

// Starts a job that ends in a notice with `start(texts)`. When its thread cannot start, the job's
// failure notice is sent in its place, so it arrives as the job's own failure would.
template <typename Start>
void start_notice_job(Pagewell& s, OutcomeTexts texts, Start start) {
    Notice failed = texts.failure_notice();
    if (!start(std::move(texts))) s.message_tx.send(msg::OperationFinished{std::move(failed)});
}

template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace pagewell::surface::dispatch
