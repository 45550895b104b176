/*
 * Turns one scan into a ScannedPage, or an error text, and sends it as a single ScanFinished. The
 * image bytes are fetched, decoded to pixels, then searched for text, in that order. A failure in
 * fetching or decoding ends the scan with an error; recognition comes last and decides just the
 * page's status and text. All of it runs on the calling thread.
 */
#include "jobs/scan.hpp"

#include <memory>

#include "hostops/printing/printing.hpp"
#include "media/ocr/recognize.hpp"

namespace pagewell::jobs {
namespace {

namespace ocr = media::ocr;

std::expected<model::ScannedPage, std::string> invalid_image(const std::string& why) {
    return std::unexpected("scanner returned an invalid image: " + why);
}

std::expected<model::ScannedPage, std::string> scan(const std::string& scanner_id, const std::string& code,
                                                    const std::string& name,
                                                    const model::ScanSettings& settings) {
    auto scanned = hostops::printing::scan_page(scanner_id, settings);
    if (!scanned) return std::unexpected(std::move(scanned.error()));
    // The scanner's bytes are kept unchanged: the buffer decoded here later becomes page.encoded,
    // without a copy.
    auto encoded = std::make_shared<const std::vector<std::uint8_t>>(std::move(*scanned));

    auto decoded = ocr::DecodedPage::from_encoded(*encoded);
    if (!decoded) return invalid_image(decoded.error().message);
    auto rgba = decoded->to_rgba();
    if (!rgba) return invalid_image(rgba.error());

    model::ScannedPage page;
    page.language = name;
    page.width = decoded->width();
    page.height = decoded->height();
    page.encoded = std::move(encoded);
    page.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::move(*rgba));

    auto recognized = ocr::recognize_page(*decoded, code);
    if (recognized) {
        page.status = recognized_status(recognized->words.size());
        // With zero words page.text stays at its default, and the status line tells that nothing
        // was found.
        if (!recognized->words.empty()) page.text = ocr::recognized_text(*recognized);
    } else if (recognized.error().kind == ocr::OcrErrorKind::EngineMissing) {
        page.status = "Text recognition is not installed; the scanned page is still ready.";
    } else {
        page.status = "Text could not be recognized; the scanned page is still ready.";
    }
    return page;
}

}  // namespace

std::string recognized_status(std::size_t words) {
    if (words == 0) return "No text was found on this page.";
    return "Recognized " + std::to_string(words) + " words.";
}

void run_scan(MessageSender sender, std::string scanner_id, std::string language_code, std::string language_name,
              model::ScanSettings settings) {
    // If scan() throws, nothing is sent here; the failure answer from start_scan goes out instead.
    sender.send(model::msg::ScanFinished{scan(scanner_id, language_code, language_name, settings)});
}

}  // namespace pagewell::jobs
