/*
 * Turns a job's page counts into numbers that a page tile can show, and joins the tile to details
 * that the calling screen supplies.
 */
#include "screens/job_cards.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/builders.hpp"

namespace pagewell::screens {

std::uint32_t tile_page_count(const model::PrintJob& job) {
    return job.pages_total ? std::max<std::uint32_t>(*job.pages_total, 1) : 1;
}

PagePreview printing_page_tile(std::string_view label, const model::PrintJob& job) {
    const std::uint32_t count = tile_page_count(job);
    std::uint32_t current = 1;
    // With 3 of 10 pages done the tile shows page 4; with all 10 done `min` holds it at 10. An
    // unknown total counts as 1, which keeps the tile at page 1 whatever has been done.
    if (job.pages_done) {
        const std::uint32_t done = *job.pages_done;
        // Adding 1 to the largest value would wrap round to 0.
        const std::uint32_t next = done == std::numeric_limits<std::uint32_t>::max() ? done : done + 1;
        current = std::min(next, count);
    }
    return PagePreview(label, current, count);
}

BoxedWidget titled_job_card(const model::PrintJob& job, PagePreview tile, BoxedWidget details) {
    Row body = Row().push(std::move(tile)).push(expanding(std::move(details)));
    body.spacing = 16.0;
    return std::make_unique<Card>(
        vask_ui::widget::surface_card(job_title(job), std::make_unique<Row>(std::move(body))));
}

}  // namespace pagewell::screens
