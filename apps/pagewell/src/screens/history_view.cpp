#include "screens/history_view.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "screens/banners.hpp"
#include "screens/headers.hpp"
#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"

namespace pagewell::screens {

using hostops::printing::JobState;
using model::PrintJob;
using vask_ui::widget::card::Card;
using vask_ui::widget::column::Column;
using vask_ui::widget::container::Container;
using vask_ui::widget::page_preview::PagePreview;
using vask_ui::widget::row::Row;
using vask_ui::widget::scrollable::Scrollable;
namespace job_state = hostops::printing::job_state;

namespace {

constexpr std::uint8_t kPrintAgainIcon = 76;
constexpr float kCardMaxWidth = 840.0f;

BoxedWidget history_card(const PrintJob& job, const MessageSender& sender) {
    const std::uint32_t pages = job.pages_total ? std::max<std::uint32_t>(*job.pages_total, 1) : 1;
    Column details =
        Column()
            .push(body_text(history_outcome_label(job.state)))
            .push(secondary_text(history_page_text(job.pages_total) + ", sent to " + display_name(job.queue) + ", " +
                                 job.submitted))
            .push(gap(12))
            .push(primary_icon_button("pagewell.history.repeat." + job.id, "Print again", kPrintAgainIcon, sender,
                                      model::msg::RetryJob{job.id}));
    Row body = Row().push(PagePreview("Printed document", pages, pages)).push(expanding(std::make_unique<Column>(std::move(details))));
    body.spacing = 16.0;
    return std::make_unique<Card>(vask_ui::widget::surface_card(job_title(job), std::make_unique<Row>(std::move(body))));
}

}  // namespace

std::string history_outcome_label(JobState state) {
    switch (state) {
        case job_state::Canceled: return "Canceled";
        case job_state::Failed: return "Did not print";
        default: return "Printed";
    }
}

std::string history_page_text(std::optional<std::uint32_t> pages_total) {
    if (!pages_total) return "Page count unavailable";
    return std::to_string(*pages_total) + (*pages_total == 1 ? " page" : " pages");
}

BoxedWidget history_view(const model::DeviceSnapshot& snapshot, const MessageSender& sender) {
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
        const std::size_t shown = std::min(finished.size(), history_job_limit);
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
    screen.stretch = 1;
    screen.inset = screen_inset;

    return page_frame(std::make_unique<Scrollable>(Scrollable().with_child(std::move(screen))), page_width_narrow);
}

}  // namespace pagewell::screens
