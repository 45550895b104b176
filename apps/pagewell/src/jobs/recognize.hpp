#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jobs/notice_jobs.hpp"
#include "model/scanned_page.hpp"

namespace pagewell::jobs {

// The recognition job's failure, shown as the body of its notice.
inline constexpr std::string_view recognition_failed = "Text could not be recognized on this page.";

// Recognises the text of a page again (after a rotation or a crop) from its RGBA pixels. The
// answer names the page by its `encoded` buffer.
void run_recognition(MessageSender sender, std::string language, model::SharedBytes rgba,
                     model::SharedBytes encoded, std::uint32_t width, std::uint32_t height);

}  // namespace pagewell::jobs
