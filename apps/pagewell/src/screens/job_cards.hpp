#pragma once

// The pieces that the queue, history and dashboard screens build a document's card from.

#include <cstdint>
#include <string_view>

#include "model/records.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/widget.hpp"

namespace pagewell::screens {

// The page count a document's tile shows: its total raised to at least 1, or 1 when unknown.
std::uint32_t tile_page_count(const model::PrintJob& job);

// The page on the printer: one past the pages done (saturating), never beyond the document.
vask_ui::widget::page_preview::PagePreview printing_page_tile(std::string_view label, const model::PrintJob& job);

// A card titled with the document's `job_title`: its page tile beside its details, which take the
// room that is left.
vask_ui::widget::BoxedWidget titled_job_card(const model::PrintJob& job,
                                             vask_ui::widget::page_preview::PagePreview tile,
                                             vask_ui::widget::BoxedWidget details);

}  // namespace pagewell::screens
