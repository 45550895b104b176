/*
 * Handles navigation between the main screens, printer discovery and the printer and job actions.
 * Screen handlers replace s.root or ask the surface to show a screen; action handlers build their
 * outcome texts and hand them to a background job through start_notice_job. That job's answer
 * comes back as OperationFinished, which stores the notice and then either redraws the scan screen
 * or starts a refresh.
 */
#include <string>

#include "jobs/start.hpp"
#include "screens/add_printer_view.hpp"
#include "screens/device_help_view.hpp"
#include "screens/history_view.hpp"
#include "screens/labels.hpp"
#include "screens/printer_controls_view.hpp"
#include "screens/welcome_loading.hpp"
#include "surface/dispatch.hpp"

namespace pagewell::surface::dispatch {

namespace {

// The texts hold both outcomes, success first and failure second, because they are fixed before
// the job starts and it is not yet known which will apply.
OutcomeTexts add_printer_texts(const std::string& name) {
    const std::string shown = screens::display_name(name);
    return {"Printer added", shown + " is ready for your apps.", "Could not add printer",
            "Check that " + shown + " is awake and connected, then try again."};
}

OutcomeTexts default_printer_texts(const std::string& queue) {
    const std::string shown = screens::display_name(queue);
    return {"Preferred printer changed",
            "New documents will use " + shown + " unless you choose another printer.",
            "Could not change the preferred printer",
            shown + " is still available; try again in a moment."};
}

// `enabled` is the state being asked for, not the current one: true gives the texts for resuming,
// false those for pausing.
OutcomeTexts toggle_printer_texts(bool enabled) {
    if (enabled)
        return {"Printer resumed", "Waiting documents can print now.", "Could not resume printer",
                "Nothing changed. Check the printer connection and try again."};
    return {"Printer paused", "Documents will wait until you resume it.", "Could not pause printer",
            "Nothing changed. Check the printer connection and try again."};
}

}  // namespace

void Handlers::operator()(msg::Refresh&) const {
    s.notice.reset();
    s.root = screens::loading_view();
    // Assigning here replaces the receiver of any refresh still running, so only the newest one is
    // kept.
    s.refresh_rx = start_refresh_thread();
}

void Handlers::operator()(msg::ShowDashboard&) const {
    // Only the shown copy is cleared; s.pages keeps the scanned pages. With no current page, a
    // later OperationFinished refreshes the main screen instead of returning to the scan screen.
    s.current_page.reset();
    s.scanning = false;
    s.show_main_screen();
}

void Handlers::operator()(msg::ShowQueue&) const { s.show_queue_screen(); }

void Handlers::operator()(msg::ShowHistory&) const {
    // Without a snapshot there is nothing to list, so the present screen stays.
    if (s.snapshot) s.root = screens::history_view(*s.snapshot, s.message_tx);
}

void Handlers::operator()(msg::ShowDiagnostics&) const {
    if (s.snapshot) s.root = screens::device_help_view(*s.snapshot, s.message_tx);
}

void Handlers::operator()(msg::FindPrinters&) const {
    // nullopt stands for a search without a result yet; DiscoveryFinished rebuilds the same view
    // with the printers or the error.
    s.root = screens::add_printer_view(std::nullopt, s.message_tx);
    if (!jobs::start_discovery(s.message_tx.clone())) {
        // The search could not begin: the screen stops searching and says so.
        s.message_tx.send(msg::DiscoveryFinished{std::unexpected("printer discovery could not start")});
    }
}

void Handlers::operator()(msg::DiscoveryFinished& m) const {
    s.root = screens::add_printer_view(std::optional<screens::DiscoveryResult>(std::move(m.result)), s.message_tx);
}

void Handlers::operator()(msg::AddPrinter& m) const {
    // The texts are built from the name before the lambda runs, which matters because the lambda
    // moves that name into the job.
    start_notice_job(s, add_printer_texts(m.printer.name), [&](OutcomeTexts texts) {
        return jobs::start_add_printer(s.message_tx.clone(), std::move(m.printer.uri), std::move(m.printer.name),
                                       std::move(texts));
    });
}

void Handlers::operator()(msg::ShowPrinter& m) const {
    // With no snapshot, no queue list or no queue of that name, the present screen stays.
    if (!s.snapshot || !s.snapshot->queues) return;
    for (const PrintQueue& queue : *s.snapshot->queues) {
        if (queue.name == m.queue) {
            s.root = screens::printer_controls_view(queue, s.message_tx);
            return;
        }
    }
}

void Handlers::operator()(msg::SetDefaultPrinter& m) const {
    start_notice_job(s, default_printer_texts(m.queue), [&](OutcomeTexts texts) {
        return jobs::start_set_default(s.message_tx.clone(), std::move(m.queue), std::move(texts));
    });
}

void Handlers::operator()(msg::SetPrinterEnabled& m) const {
    start_notice_job(s, toggle_printer_texts(m.enabled), [&](OutcomeTexts texts) {
        return jobs::start_set_enabled(s.message_tx.clone(), std::move(m.queue), m.enabled, std::move(texts));
    });
}

void Handlers::operator()(msg::RequestCancelJob& m) const {
    // Nothing is canceled yet: the id is only remembered and the queue screen redrawn. The work
    // starts with CancelJob.
    s.pending_cancel = std::move(m.job_id);
    s.show_queue_screen();
}

void Handlers::operator()(msg::CancelJob& m) const {
    // The pending mark goes before the job answers; the job to cancel is named by the message, not
    // by this field.
    s.pending_cancel.reset();
    OutcomeTexts texts{"Document canceled", "It was removed from the printer.", "Could not cancel document",
                       "The document may still print. Check the queue and try again."};
    start_notice_job(s, std::move(texts), [&](OutcomeTexts t) {
        return jobs::start_cancel_job(s.message_tx.clone(), std::move(m.job_id), std::move(t));
    });
}

void Handlers::operator()(msg::RetryJob& m) const {
    OutcomeTexts texts{"Document sent again", "It is back in the print queue.", "Could not try again",
                       "Check the printer, then try again."};
    start_notice_job(s, std::move(texts), [&](OutcomeTexts t) {
        return jobs::start_retry_job(s.message_tx.clone(), std::move(m.job_id), std::move(t));
    });
}

void Handlers::operator()(msg::OperationFinished& m) const {
    s.notice = std::move(m.notice);
    if (s.current_page) {
        s.show_scan_screen();
    } else {
        // The refresh's result rebuilds the main screen, which shows the notice.
        s.refresh_rx = start_refresh_thread();
    }
}

}  // namespace pagewell::surface::dispatch
