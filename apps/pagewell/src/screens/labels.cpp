/*
 * Turns snapshot records into the words that screens show, leaving the records as they are. Names
 * and titles are rewritten on the way, so the results are for display only: a message about a
 * queue or job has to carry the original name or id.
 */
#include "screens/labels.hpp"

#include <cstdint>
#include <optional>

#include "screens/unicode_text.hpp"

namespace pagewell::screens {

namespace {

using hostops::printing::QueueState;

}  // namespace

std::vector<std::string> failed_areas(const model::DeviceSnapshot& snapshot, bool printers, bool documents,
                                      bool scanners) {
    std::vector<std::string> areas;
    if (printers && !snapshot.queues) areas.emplace_back("printers");
    if (documents && !snapshot.jobs) areas.emplace_back("documents");
    if (scanners && !snapshot.scanners) areas.emplace_back("scanners");
    return areas;
}

std::string printer_status_label(const model::PrintQueue& queue) {
    switch (queue.state) {
        // `accepting` matters only in this state: a paused queue that also refuses documents still
        // reads "Paused".
        case QueueState::Ready: return queue.accepting ? "Ready" : "Not accepting new documents";
        case QueueState::Printing: return "Printing";
        case QueueState::Paused: return "Paused";
        case QueueState::Unreachable: return "Cannot reach this printer";
    }
    // A state byte outside the four the service defines; no record of ours makes one.
    return "Cannot reach this printer";
}

std::string display_name(std::string_view name) {
    std::string shown;
    // A separator is only remembered, and becomes one space once another character follows, so
    // "_Front__Desk-" gives "Front Desk".
    bool pending_space = false;
    std::size_t at = 0;
    while (at < name.size()) {
        char32_t code = 0;
        const std::size_t length = decode_at(name, at, code);
        if (code == U'_' || code == U'-' || is_white_space(code)) {
            pending_space = !shown.empty();
        } else {
            if (pending_space) shown += ' ';
            pending_space = false;
            append_printable(shown, name, at, length, code);
        }
        // `decode_at` has to report at least one byte, or the loop would never end.
        at += length;
    }
    return shown;
}

// Titles and ids come from whoever sent the job; none of their controls reach the screen.
std::string job_title(const model::PrintJob& job) {
    if (job.title) return printable_text(*job.title);
    // The number is what follows the last dash, so "laser-1-42" gives "Document 42"; an id without
    // a dash is used whole.
    const std::size_t dash = job.id.rfind('-');
    const std::string_view number =
        dash == std::string::npos ? std::string_view(job.id) : std::string_view(job.id).substr(dash + 1);
    return "Document " + printable_text(number);
}

}  // namespace pagewell::screens
