#pragma once

// Text recognition of a scanned page. Synchronous and stateless; call it from a worker thread.
// Several calls may run at once on different threads.
//
//   auto page = media::ocr::DecodedPage::from_rgba(rgba, width, height);
//   auto result = media::ocr::recognize_page(*page, "eng");
//   if (result) text = media::ocr::recognized_text(*result);
//   else if (result.error().kind == media::ocr::OcrErrorKind::EngineMissing) ...

#include <expected>
#include <optional>
#include <string_view>

#include "media/ocr/ocr_types.hpp"
#include "media/ocr/page.hpp"
#include "media/ocr/word_table.hpp"

namespace media::ocr {

struct RecognizedImage {
    OcrResult result;
    std::optional<double> angle;  // degrees the page was turned by before recognition
};

// `languages` is one engine code ("eng", "deu", "fra", "spa") or several joined by '+'.
std::expected<OcrResult, OcrError> recognize_page(const DecodedPage& page, std::string_view languages);

std::expected<RecognizedImage, OcrError> recognize_image(const DecodedPage& page, std::string_view languages);

}  // namespace media::ocr
