/*
 * Builds the scrolling history screen from one snapshot and keeps no state between calls. The jobs
 * pass through a filter for finished ones, then a cap, and become cards in list order below the
 * header and a possible problem banner. Each card's button only sends a message with the job's id;
 * the view itself prints nothing.
 */
#include "screens/history_view.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "screens/banners.hpp"
#include "screens/headers.hpp"
#include "screens/icons.hpp"
#include "screens/job_cards.hpp"
#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"

namespace pagewell::screens {

using hostops::printing::JobState;
using model::PrintJob;

namespace {

// Below the 920 of `page_width_narrow`, so in a wide window the cards end before the page does.
constexpr float kCardMaxWidth = 840.0f;

BoxedWidget history_card(const PrintJob& job, const MessageSender& sender) {
    // Used as both the current page and the count, so a finished document of 7 pages shows page 7
    // of 7, and one of unknown length 1 of 1.
    const std::uint32_t pages = tile_page_count(job);
    Column details =
        Column()
            .push(body_text(history_outcome_label(job.state)))
            .push(secondary_text(history_page_text(job.pages_total) + ", sent to " + display_name(job.queue) + ", " +
                                 job.submitted))
            .push(gap(12))
            .push(primary_icon_button("pagewell.history.repeat." + job.id, "Print again", icon::kAgain, sender,
                                      model::msg::RetryJob{job.id}));
    return titled_job_card(job, PagePreview("Printed document", pages, pages),
                           std::make_unique<Column>(std::move(details)));
}

}  // namespace

// Anything but Canceled and Failed reads "Printed", even Waiting, so callers must pass finished
// jobs only, as `history_view` does through `is_finished_job`.
std::string history_outcome_label(JobState state) {
    switch (state) {
        case JobState::Canceled: return "Canceled";
        case JobState::Failed: return "Did not print";
        default: return "Printed";
    }
}

std::string history_page_text(std::optional<std::uint32_t> pages_total) {
    if (!pages_total) return "Page count unavailable";
    return std::to_string(*pages_total) + (*pages_total == 1 ? " page" : " pages");
}

BoxedWidget history_view(const model::DeviceSnapshot& snapshot, const MessageSender& sender) {
    // Pointers into `snapshot.jobs`, valid because the snapshot outlives this call and is not
    // changed by it.
    std::vector<const PrintJob*> finished;
    if (snapshot.jobs) {
        for (const PrintJob& job : *snapshot.jobs) {
            if (job.is_finished_job()) finished.push_back(&job);
        }
    }

    Column screen =
        Column().push(page_header("Print history", "Documents retained by your print service", sender)).push(gap(20));
    if (std::optional<BoxedWidget> problem = service_problem_banner(failed_areas(snapshot, false, true, false), sender)) {
        screen = std::move(screen).push(std::move(*problem)).push(gap(14));
    }
    if (!finished.empty()) {
        // The cap counts finished jobs, not list entries: of 80 jobs with 60 finished, the first
        // 50 finished ones get a card.
        const std::size_t shown = std::min(finished.size(), kHistoryJobLimit);
        for (std::size_t i = 0; i < shown; ++i) {
            Container box = Container().with_child(history_card(*finished[i], sender));
            box.max_width = kCardMaxWidth;
            box.fit_content = 0;
            screen = std::move(screen).push(std::move(box)).push(gap(12));
        }
    } else {
        screen = std::move(screen).push(vask_ui::widget::surface_card(
            std::string("No completed documents yet"),
            body_text("After a document finishes or is canceled, its status will appear here.")));
    }
    return scrolling_page(std::move(screen), page_width_narrow);
}

}  // namespace pagewell::screens
