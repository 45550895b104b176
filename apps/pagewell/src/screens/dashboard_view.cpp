/*
 * Assembles the dashboard from one snapshot, top to bottom: header, notice, service problem,
 * current job, printers, scanner and help. Each list in the snapshot may be absent, which is
 * different from empty, and the sections treat the two cases differently. The page column is moved
 * into each step and assigned back, so the order of the statements is the order on screen. Nothing
 * here changes the snapshot; presses leave as messages through the sender.
 */
#include "screens/dashboard_view.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/banners.hpp"
#include "screens/buttons.hpp"
#include "screens/dashboard_cards.hpp"
#include "screens/icons.hpp"
#include "screens/job_cards.hpp"
#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
#include "screens/unicode_text.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/icon.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"

namespace pagewell::screens {

using hostops::printing::JobState;
using model::PrintJob;

namespace {

constexpr float kTitleSize = 28.0f;
constexpr float kJobTitleSize = 17.0f;
constexpr float kSectionTitleSize = 19.0f;
constexpr float kJobDetailsMinWidth = 260.0f;
constexpr float kScanIconSize = 30.0f;

// The pointers refer to jobs inside the snapshot, so they must not outlive it. The snapshot's
// order is kept, which makes the front entry its first active job. An absent list gives an empty
// result.
std::vector<const PrintJob*> active_jobs(const model::DeviceSnapshot& snapshot) {
    std::vector<const PrintJob*> active;
    if (!snapshot.jobs) return active;
    for (const PrintJob& job : *snapshot.jobs) {
        if (job.is_active_job()) active.push_back(&job);
    }
    return active;
}

std::string status_line(const model::DeviceSnapshot& snapshot, std::size_t active) {
    // Must come before the count is looked at: with an absent job list the count is also 0, and
    // the line would otherwise claim that everything is ready.
    if (!snapshot.queues || !snapshot.jobs || !snapshot.scanners) return "Some information needs refreshing";
    if (active == 0) return "Everything is ready";
    if (active == 1) return "One document is active";
    return std::to_string(active) + " documents are active";
}

// The dashboard calls this only for jobs that is_active_job accepts, so every active state other
// than the two named here reads as printing.
std::string current_heading(const PrintJob& job) {
    switch (job.state) {
        case JobState::Waiting: return "Waiting to print";
        case JobState::NeedsAttention: return "Needs attention";
        default: return "Printing now";
    }
}

BoxedWidget header(const std::string& status, const MessageSender& sender) {
    Column titles = Column().push(heading_text("Pagewell", kTitleSize)).push(secondary_text(status));
    Row actions = Row()
                      .push(icon_button("pagewell.add", "Add printer", icon::kAdd, sender, msg::FindPrinters{}))
                      .push(primary_icon_button("pagewell.print", "Print a document", icon::kPrinter, sender,
                                                msg::ChooseDocument{}));
    Column head = Column().push(std::move(titles)).push(gap(14)).push(std::move(actions));
    return std::make_unique<Column>(std::move(head));
}

BoxedWidget current_document_card(const PrintJob& job, const MessageSender& sender) {
    // Unknown progress draws an empty bar, the same as 0 percent; 45 percent becomes 0.45.
    const std::optional<std::uint8_t> percent = job.progress_percent();
    const float fraction = percent ? static_cast<float>(*percent) / 100.0f : 0.0f;
    Column details = Column()
                         .push(heading_text(job_title(job), kJobTitleSize))
                         .push(secondary_text("Sent to " + display_name(job.queue)))
                         .push(gap(12))
                         .push(ProgressBar(fraction).with_label("Current document progress"));
    details.stretch = 1;
    Container details_box = Container().with_child(std::move(details));
    // The details ask for at least 260 beside the page tile and may grow from there; the row has
    // wrapping turned on for when both do not fit.
    details_box.min_width = kJobDetailsMinWidth;
    details_box.expand = 1;
    details_box.fit_content = 0;

    Row body = Row().push(printing_page_tile("Current document", job)).push(std::move(details_box));
    body.wrap = 1;
    body.spacing = 16.0;

    // Cancel carries this job's id, so a press refers to the job shown on the card even if another
    // has become the first active one since. The message is a request; nothing is cancelled here.
    Column actions = Column()
                         .push(action_button("pagewell.queue", "Open queue", sender, msg::ShowQueue{}))
                         .push(gap(10))
                         .push(action_button("pagewell.job.cancel", "Cancel", sender, msg::RequestCancelJob{job.id}));
    return dashboard_card(current_heading(job), std::make_unique<Row>(std::move(body)),
                          std::make_unique<Column>(std::move(actions)));
}

// Takes the page by value and returns it extended, so the caller must move its page in and keep
// the result. Refresh is offered above both the tiles and the empty card.
Column printers_section(Column page, const std::vector<model::PrintQueue>& queues, const MessageSender& sender) {
    Column heading = Column()
                         .push(heading_text("Your printers", kSectionTitleSize))
                         .push(gap(8))
                         .push(icon_button("pagewell.refresh", "Refresh", icon::kAgain, sender, msg::Refresh{}));
    page = std::move(page).push(std::move(heading)).push(gap(10));
    // Reached only when the list is present, so this card means that there really are no queues in
    // the snapshot, not that they are unknown.
    if (queues.empty()) {
        return std::move(page).push(vask_ui::widget::surface_card(
            std::string_view("No printers added"),
            icon_button("pagewell.discover.empty", "Find a printer", icon::kFindPrinter, sender, msg::FindPrinters{}),
            body_text("You can still scan documents below. Add a printer whenever you need one.")));
    }
    Column tiles;
    tiles.stretch = 1;
    for (const model::PrintQueue& queue : queues) {
        tiles = std::move(tiles).push(printer_tile(queue, sender)).push(gap(14));
    }
    return std::move(page).push(std::move(tiles));
}

BoxedWidget plain_box(BoxedWidget child) {
    Container box = Container().with_child(std::move(child));
    box.fit_content = 0;
    return std::make_unique<Container>(std::move(box));
}

// The help card is always added, so this column is never empty whatever the snapshot lacks.
BoxedWidget help_cards(const model::DeviceSnapshot& snapshot, const MessageSender& sender) {
    Column cards;
    cards.stretch = 1;
    // Without a job list neither sentence below could be backed, so the whole card is left out.
    if (snapshot.jobs) {
        // Only jobs in the Printed state count; a list with nothing but waiting jobs still says
        // that completed documents will appear here.
        const bool any_printed = std::ranges::any_of(
            *snapshot.jobs, [](const PrintJob& job) { return job.state == JobState::Printed; });
        BoxedWidget recent = dashboard_card(
            "Recent documents",
            body_text(any_printed ? "Review what printed and quickly print a retained job again."
                                  : "Completed documents will appear here."),
            icon_button("pagewell.history.open", "See all", icon::kSeeAll, sender, msg::ShowHistory{}));
        cards = std::move(cards).push(plain_box(std::move(recent))).push(gap(14));
    }
    BoxedWidget help = dashboard_card(
        "Device help", body_text("Plain-language checks for connections, paper, supplies, and scanners."),
        icon_button("pagewell.diagnostics.open", "Check devices", icon::kCheckDevices, sender, msg::ShowDiagnostics{}));
    cards = std::move(cards).push(plain_box(std::move(help)));
    return std::make_unique<Column>(std::move(cards));
}

}  // namespace

BoxedWidget dashboard_view(const model::DeviceSnapshot& snapshot, const MessageSender& sender,
                           const std::optional<model::Notice>& notice) {
    // Collected once for two uses: the count goes into the status line, the first entry into the
    // current job's card.
    const std::vector<const PrintJob*> active = active_jobs(snapshot);

    Column page = Column().push(header(status_line(snapshot, active.size()), sender)).push(gap(20));
    if (notice) page = std::move(page).push(banner_view(*notice)).push(gap(14));
    if (std::optional<BoxedWidget> problem = service_problem_banner(failed_areas(snapshot, true, true, true), sender)) {
        page = std::move(page).push(std::move(*problem)).push(gap(14));
    }
    // One card at most. With three active jobs the header says "3 documents are active" and the
    // card shows the first; the others are reached through its queue button.
    if (!active.empty()) {
        page = std::move(page).push(current_document_card(*active.front(), sender)).push(gap(28));
    }
    // An absent list drops the section, while an empty one still goes in and gets the card that
    // offers to find a printer.
    if (snapshot.queues) page = printers_section(std::move(page), *snapshot.queues, sender);
    // The empty check also protects the front() call below. Only the first scanner is named,
    // however many were found.
    if (snapshot.scanners && !snapshot.scanners->empty()) {
        Row body = Row()
                       .push(IconWidget(icon::kScan, kScanIconSize, icon::kTextStyle))
                       .push(body_text(printable_text(snapshot.scanners->front().name) + " is ready"));
        body.wrap = 1;
        body.spacing = 14.0;
        page = std::move(page).push(gap(18)).push(dashboard_card(
            "Scan a document", std::make_unique<Row>(std::move(body)),
            primary_icon_button("pagewell.scan.open", "Start scanning", icon::kScan, sender, msg::OpenScan{})));
    }
    page = std::move(page).push(gap(18)).push(help_cards(snapshot, sender));
    return scrolling_page(std::move(page), page_width_wide);
}

}  // namespace pagewell::screens
