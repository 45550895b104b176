#pragma once

// Every change of the surface's state is one of these messages, applied on the UI thread.
// The variant's order gives each message its number, 0 to 37; the answers of the page-edit and
// document-save jobs come last.

#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "model/records.hpp"

namespace pagewell::model {

namespace msg {

#define PAGEWELL_EMPTY_MESSAGE(Name) \
    struct Name {                    \
        bool operator==(const Name&) const = default; \
    }

PAGEWELL_EMPTY_MESSAGE(Refresh);
PAGEWELL_EMPTY_MESSAGE(ShowDashboard);
PAGEWELL_EMPTY_MESSAGE(ShowQueue);
PAGEWELL_EMPTY_MESSAGE(ShowHistory);
PAGEWELL_EMPTY_MESSAGE(ShowDiagnostics);
PAGEWELL_EMPTY_MESSAGE(FindPrinters);
struct DiscoveryFinished {
    std::expected<std::vector<DiscoveredPrinter>, std::string> result;
    bool operator==(const DiscoveryFinished&) const = default;
};
struct AddPrinter {
    DiscoveredPrinter printer;
    bool operator==(const AddPrinter&) const = default;
};
struct ShowPrinter {
    std::string queue;
    bool operator==(const ShowPrinter&) const = default;
};
struct SetDefaultPrinter {
    std::string queue;
    bool operator==(const SetDefaultPrinter&) const = default;
};
struct SetPrinterEnabled {
    std::string queue;
    bool enabled = false;  // true resumes, false pauses
    bool operator==(const SetPrinterEnabled&) const = default;
};
struct RequestCancelJob {
    std::string job_id;
    bool operator==(const RequestCancelJob&) const = default;
};
struct CancelJob {
    std::string job_id;
    bool operator==(const CancelJob&) const = default;
};
struct RetryJob {
    std::string job_id;
    bool operator==(const RetryJob&) const = default;
};
struct OperationFinished {
    Notice notice;
    bool operator==(const OperationFinished&) const = default;
};
PAGEWELL_EMPTY_MESSAGE(ChooseDocument);
struct SelectPrinter {
    std::string queue;
    bool operator==(const SelectPrinter&) const = default;
};
PAGEWELL_EMPTY_MESSAGE(SubmitPrint);
PAGEWELL_EMPTY_MESSAGE(CancelPrint);
PAGEWELL_EMPTY_MESSAGE(OpenScan);
struct SelectScanner {
    std::string scanner_id;
    bool operator==(const SelectScanner&) const = default;
};
PAGEWELL_EMPTY_MESSAGE(StartScan);
struct ScanFinished {
    std::expected<ScannedPage, std::string> result;
    bool operator==(const ScanFinished&) const = default;
};
PAGEWELL_EMPTY_MESSAGE(SaveScannedPage);
PAGEWELL_EMPTY_MESSAGE(SaveScannedDocument);
PAGEWELL_EMPTY_MESSAGE(CopyRecognizedText);
PAGEWELL_EMPTY_MESSAGE(ScanAnotherPage);
PAGEWELL_EMPTY_MESSAGE(PreviousPage);
PAGEWELL_EMPTY_MESSAGE(NextPage);
PAGEWELL_EMPTY_MESSAGE(MovePageEarlier);
PAGEWELL_EMPTY_MESSAGE(MovePageLater);
PAGEWELL_EMPTY_MESSAGE(RemovePage);
PAGEWELL_EMPTY_MESSAGE(RotatePage);
PAGEWELL_EMPTY_MESSAGE(ApplyCrop);
PAGEWELL_EMPTY_MESSAGE(RecognizePage);

#undef PAGEWELL_EMPTY_MESSAGE

struct Recognized {
    std::optional<std::string> text;
    std::string status;
    bool operator==(const Recognized&) const = default;
};
struct RecognitionFinished {
    SharedBytes page;  // the encoded buffer of the page that was recognised; names the page
    std::expected<Recognized, std::string> result;
    bool operator==(const RecognitionFinished&) const = default;
};
// A turned or cropped picture: pixels, size and PNG file, all of the same picture.
struct EditedPage {
    SharedBytes rgba;
    SharedBytes encoded;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const EditedPage&) const = default;
};
struct PageEditFinished {
    SharedBytes page;  // the encoded buffer the page had when the edit began; names the page
    PageEdit edit = PageEdit::None;
    std::expected<EditedPage, std::string> result;  // or the failure text the notice shows
    bool operator==(const PageEditFinished&) const = default;
};
struct DocumentSaveFinished {
    Notice notice;
    // The encoded buffers of the pages that went into the file, in order; empty when nothing
    // was saved.
    std::vector<SharedBytes> saved_pages;
    bool operator==(const DocumentSaveFinished&) const = default;
};

}  // namespace msg

using SurfaceMessage = std::variant<
    msg::Refresh, msg::ShowDashboard, msg::ShowQueue, msg::ShowHistory, msg::ShowDiagnostics, msg::FindPrinters,
    msg::DiscoveryFinished, msg::AddPrinter, msg::ShowPrinter, msg::SetDefaultPrinter, msg::SetPrinterEnabled,
    msg::RequestCancelJob, msg::CancelJob, msg::RetryJob, msg::OperationFinished, msg::ChooseDocument,
    msg::SelectPrinter, msg::SubmitPrint, msg::CancelPrint, msg::OpenScan, msg::SelectScanner, msg::StartScan,
    msg::ScanFinished, msg::SaveScannedPage, msg::SaveScannedDocument, msg::CopyRecognizedText,
    msg::ScanAnotherPage, msg::PreviousPage, msg::NextPage, msg::MovePageEarlier, msg::MovePageLater,
    msg::RemovePage, msg::RotatePage, msg::ApplyCrop, msg::RecognizePage, msg::RecognitionFinished,
    msg::PageEditFinished, msg::DocumentSaveFinished>;

static_assert(std::variant_size_v<SurfaceMessage> == 38);

// A deep copy: texts and records are copied; a page's buffers are shared.
inline SurfaceMessage clone(const SurfaceMessage& message) { return message; }

}  // namespace pagewell::model
