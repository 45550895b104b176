/*
 * Shows the queue as a grid of job cards and makes cancelling a matter of two presses. The first
 * sends `RequestCancelJob`; once the caller passes that id back as `pending_cancel`, the screen
 * shows a warning and that card's button sends `CancelJob`. Nothing is stored here between the
 * two, so the caller has to keep the id and clear it afterwards. A notice, the problem banner and
 * the warning stand above the cards in that order.
 */
#include "screens/queue_view.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "screens/banners.hpp"
#include "screens/headers.hpp"
#include "screens/job_cards.hpp"
#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/banner.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/card_grid.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"

namespace pagewell::screens {

using hostops::printing::JobState;
using model::PrintJob;

namespace {

// Three columns of this width would need 990, more than the 920 that `page_width_narrow` allows.
constexpr double kCardColumnWidth = 330.0;

// Read together with `job_offers_retry`: NeedsAttention and Failed get both buttons, Canceled only
// "Try again", Printed none, and the other states only the cancel button.
bool offers_cancel(JobState state) { return state != JobState::Canceled && state != JobState::Printed; }

Row job_buttons(const PrintJob& job, const MessageSender& sender, const std::optional<std::string>& pending_cancel) {
    Row row;
    if (job_offers_retry(job.state)) {
        row = std::move(row).push(action_button("pagewell.job.retry", "Try again", sender, msg::RetryJob{job.id}));
    }
    if (offers_cancel(job.state)) {
        // An empty optional equals no string, so while no question is pending every cancel button
        // only asks. With one pending, only the card with that id confirms, and the others still
        // send a request of their own.
        if (pending_cancel == job.id) {
            row = std::move(row).push(
                action_button("pagewell.job.cancel", "Confirm cancel", sender, msg::CancelJob{job.id}));
        } else {
            row = std::move(row).push(
                action_button("pagewell.job.cancel", "Cancel", sender, msg::RequestCancelJob{job.id}));
        }
    }
    return row;
}

BoxedWidget job_card(const PrintJob& job, const MessageSender& sender,
                     const std::optional<std::string>& pending_cancel) {
    // 42 percent becomes a fraction of 0.42. A job without a percentage gets an empty bar, the
    // same as one at 0 percent.
    const std::optional<std::uint8_t> percent = job.progress_percent();
    const double fraction = percent ? static_cast<double>(*percent) / 100.0 : 0.0;
    Column details = Column()
                         .push(body_text(queue_state_label(job.state)))
                         .push(secondary_text("Sent to " + display_name(job.queue)))
                         .push(gap(10))
                         .push(ProgressBar(fraction).with_label("Document progress"))
                         .push(gap(10))
                         .push(job_buttons(job, sender, pending_cancel));
    details.stretch = 1;
    return titled_job_card(job, printing_page_tile("Queued document", job),
                           std::make_unique<Column>(std::move(details)));
}

}  // namespace

bool job_offers_retry(JobState state) {
    return state == JobState::NeedsAttention || state == JobState::Canceled || state == JobState::Failed;
}

// States without a case of their own read "In progress", and so would one added later, with no
// warning from the compiler.
std::string queue_state_label(JobState state) {
    switch (state) {
        case JobState::Waiting: return "Waiting";
        case JobState::NeedsAttention: return "Needs attention";
        case JobState::Canceled: return "Canceled";
        case JobState::Failed: return "Could not print";
        case JobState::Printed: return "Printed";
        default: return "In progress";
    }
}

BoxedWidget queue_view(const model::DeviceSnapshot& snapshot, const MessageSender& sender,
                       const std::optional<std::string>& pending_cancel, const std::optional<model::Notice>& notice) {
    Column screen = Column().push(page_header("Print queue", "Every document, in one place", sender)).push(gap(20));
    if (notice) screen = std::move(screen).push(banner_view(*notice)).push(gap(14));
    // Only the documents are asked about, so a failure to fetch printers or scanners raises no
    // banner on this screen.
    if (std::optional<BoxedWidget> problem = service_problem_banner(failed_areas(snapshot, false, true, false), sender)) {
        screen = std::move(screen).push(std::move(*problem)).push(gap(14));
    }
    // The question stays until it is answered, also for a document that has meanwhile left the
    // list: "Confirm cancel" can only be pressed with this warning above it.
    if (pending_cancel) {
        Banner warning = Banner::warning("Cancel this document?")
                             .with_message("It will be removed from the printer. This cannot be undone.");
        screen = std::move(screen).push(std::move(warning)).push(gap(14));
    }

    // The list has to be tested for a value before it can be asked whether it is empty.
    if (snapshot.jobs && !snapshot.jobs->empty()) {
        std::vector<BoxedWidget> cards;
        // Jobs are not filtered by state here, so finished ones that are still in the list also
        // take up places within the limit.
        const std::size_t shown = std::min(snapshot.jobs->size(), kQueueJobLimit);
        for (std::size_t i = 0; i < shown; ++i) cards.push_back(job_card((*snapshot.jobs)[i], sender, pending_cancel));
        CardGrid grid(std::move(cards));
        grid.min_column_width = kCardColumnWidth;
        screen = std::move(screen).push(std::move(grid));
    } else {
        screen = std::move(screen).push(vask_ui::widget::surface_card(
            std::string("Nothing waiting"), body_text("New documents will appear here as soon as an app sends them.")));
    }
    return scrolling_page(std::move(screen), page_width_narrow);
}

}  // namespace pagewell::screens
