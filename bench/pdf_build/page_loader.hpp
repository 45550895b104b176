#pragma once

#include <expected>
#include <string>

#include "media/pdf/pdf_page.hpp"

namespace pdf_build {

// Decodes an image file to RGBA as a scanned page, with the recognised text from the file of the
// same name ending in .txt when there is one.
std::expected<media::pdf::RgbaPage, std::string> load_page(const std::string& path);

}  // namespace pdf_build
