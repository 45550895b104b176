#pragma once

#include <cstdint>
#include <vector>

#include "media/pdf/pdf_page.hpp"

namespace pdf_build {

// What a writer built on zlib spends: each page converted to RGB a strip at a time and streamed
// through one deflate at the same level, one page after another. Returns the bytes produced.
std::uint64_t zlib_compress_pages(const std::vector<media::pdf::RgbaPage>& scans, int level);

}  // namespace pdf_build
