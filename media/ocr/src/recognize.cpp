#include "media/ocr/recognize.hpp"

#include <new>

#include "media/ocr/engine.hpp"
#include "media/ocr/languages.hpp"
#include "media/ocr/prepare.hpp"
#include "media/ocr/temp_page.hpp"

namespace media::ocr {

namespace {

std::expected<RecognizedImage, OcrError> recognize_image_unguarded(const DecodedPage& page,
                                                                   std::string_view languages) {
    if (!is_valid_language_list(languages)) return std::unexpected(OcrError{OcrErrorKind::InvalidLanguages, {}, {}});
    auto prepared = prepare_for_ocr(page);
    if (!prepared) return std::unexpected(prepared.error());
    std::optional<double> angle = prepared->angle;

    auto file = TempPage::write(prepared->image);
    // The grayscale copy is not needed once it is in the file; the engine may run a while.
    prepared->image = GrayImage();
    if (!file) return std::unexpected(file.error());
    auto result = run_ocr_engine(file->path(), languages);
    if (!result) return std::unexpected(result.error());
    return RecognizedImage{std::move(*result), angle};
}

}  // namespace

std::expected<RecognizedImage, OcrError> recognize_image(const DecodedPage& page, std::string_view languages) {
    // A page that does not fit in memory is a failure of this page, not of the program; the
    // temporary file has been removed by the time the fault arrives here.
    try {
        return recognize_image_unguarded(page, languages);
    } catch (const std::bad_alloc&) {
        return std::unexpected(OcrError{OcrErrorKind::Io, {}, std::make_error_code(std::errc::not_enough_memory)});
    }
}

std::expected<OcrResult, OcrError> recognize_page(const DecodedPage& page, std::string_view languages) {
    auto recognized = recognize_image(page, languages);
    if (!recognized) return std::unexpected(recognized.error());
    return std::move(recognized->result);
}

}  // namespace media::ocr
