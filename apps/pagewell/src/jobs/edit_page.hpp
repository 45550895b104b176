#pragma once

#include "jobs/notice_jobs.hpp"
#include "jobs/page_edit.hpp"

namespace pagewell::jobs {

// Turns or crops a copy of the page and encodes the result as PNG away from the window's
// thread, then sends PageEditFinished naming the page by the `encoded` buffer it had.
void run_page_edit(MessageSender sender, model::ScannedPage page, jobs::EditRequest request);

}  // namespace pagewell::jobs
