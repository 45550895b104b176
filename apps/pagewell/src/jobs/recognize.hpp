#pragma once

#include <cstdint>
#include <string>

#include "jobs/notice_jobs.hpp"
#include "surface/scanned_page.hpp"

namespace pagewell::jobs {

// Recognises the text of a page again (after a rotation or a crop) from its RGBA pixels. The
// answer names the page by its `encoded` buffer.
void run_recognition(MessageSender sender, std::string language, surface::SharedBytes rgba,
                     surface::SharedBytes encoded, std::uint32_t width, std::uint32_t height);

}  // namespace pagewell::jobs
