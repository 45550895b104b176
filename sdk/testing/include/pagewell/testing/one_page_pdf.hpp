#pragma once

// The smallest whole PDF file the tests need: one page, drawn by a content stream of their own.

#include <string>

namespace pagewell::testing {

// A PDF of one page of `width` x `height` points whose drawing is `content`, with a correct
// cross-reference table. `stream_entries` go into the stream's dictionary (" /Filter
// /FlateDecode" for compressed content).
std::string one_page_pdf(int width, int height, const std::string& content, const std::string& stream_entries = "");

}  // namespace pagewell::testing
