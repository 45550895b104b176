/*
 * Checks the page's pixels, runs OCR on them in the named language and sends one message holding
 * either the text with a status or a failure text.
 */
#include "jobs/recognize.hpp"

#include <span>

#include "jobs/scan.hpp"
#include "media/ocr/recognize.hpp"

namespace pagewell::jobs {
namespace {

namespace ocr = media::ocr;

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

std::expected<model::msg::Recognized, std::string> recognize(const std::string& language,
                                                             const model::SharedBytes& rgba,
                                                             std::uint32_t width, std::uint32_t height) {
    std::span<const std::uint8_t> pixels;
    // A null buffer leaves the span empty instead of being dereferenced.
    if (rgba) pixels = *rgba;
    auto page = ocr::DecodedPage::from_rgba(pixels, width, height);
    // Only incomplete pixels get a text of their own; other decoding failures share the general
    // one with a failed recognition.
    if (!page && page.error().kind == ocr::PageDecodeErrorKind::Incomplete) {
        return std::unexpected(std::string("The scanned page pixels were incomplete."));
    }
    const std::string failed(recognition_failed);
    if (!page) return std::unexpected(failed);

    auto result = ocr::recognize_page(*page, model::RecognitionLanguage::code_for_name(language));
    if (!result) return std::unexpected(failed);
    model::msg::Recognized recognized;
    std::string text = ocr::recognized_text(*result);
    // Text of nothing but white space, or none, leaves the field at its default. That is still a
    // success, and the status is made from the word count either way.
    if (!blank(text)) recognized.text = std::move(text);
    recognized.status = recognized_status(result->words.size());
    return recognized;
}

}  // namespace

void run_recognition(MessageSender sender, std::string language, model::SharedBytes rgba,
                     model::SharedBytes encoded, std::uint32_t width, std::uint32_t height) {
    auto result = recognize(language, rgba, width, height);
    // The encoded buffer takes no part in recognition; it is only passed through.
    sender.send(model::msg::RecognitionFinished{std::move(encoded), std::move(result)});
}

}  // namespace pagewell::jobs
