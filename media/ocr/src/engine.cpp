#include "media/ocr/engine.hpp"

#include "media/ocr/languages.hpp"
#include "media/ocr/word_table.hpp"
#include "utf8.hpp"

namespace media::ocr {
namespace {

OcrError engine_error(std::string message) { return {OcrErrorKind::Engine, std::move(message), {}}; }

struct FailureMapper {
    OcrError operator()(const limitrun::IoError& e) const {
        if (e.error == std::errc::no_such_file_or_directory) return {OcrErrorKind::EngineMissing, {}, {}};
        return {OcrErrorKind::Io, {}, e.error};
    }
    OcrError operator()(const limitrun::OutputLimit& e) const {
        if (e.stream == "stdout") return engine_error("OCR output exceeded the safety limit");
        if (e.stream == "stderr") return engine_error("OCR diagnostics exceeded the safety limit");
        return engine_error("OCR engine process failed");
    }
    OcrError operator()(const limitrun::Timeout&) const { return engine_error("OCR engine timed out"); }
    OcrError operator()(const limitrun::OtherFailure&) const { return engine_error("OCR engine process failed"); }
    OcrError operator()(const limitrun::Stopped&) const { return engine_error("OCR engine process failed"); }
};

}  // namespace

limitrun::PreparedCommand engine_command(const std::filesystem::path& png, std::string_view languages) {
    // Left to itself the engine runs several busy-waiting worker threads per page; with several
    // pages recognised at once they crowd each other out (eight A4 pages side by side took over
    // 45 s each instead of about 3 s), and sooner or later every run meets its time limit. On one
    // thread a lone page is recognised as fast as before.
    return {"tesseract",
            {png.string(), "stdout", "-l", std::string(languages), "tsv"},
            {{"OMP_THREAD_LIMIT", "1"}}};
}

std::expected<OcrResult, OcrError> run_ocr_engine(const std::filesystem::path& png, std::string_view languages) {
    return run_ocr_engine(png, languages, EngineLimits{});
}

std::expected<OcrResult, OcrError> run_ocr_engine(const std::filesystem::path& png, std::string_view languages,
                                                  const EngineLimits& limits) {
    if (!is_valid_language_list(languages)) return std::unexpected(OcrError{OcrErrorKind::InvalidLanguages, {}, {}});
    auto run = limitrun::run_prepared_with_limits(engine_command(png, languages), std::nullopt, limits.stdout_bytes,
                                                  limits.stderr_bytes, limits.time);
    if (!run) return std::unexpected(std::visit(FailureMapper{}, run.error()));
    if (!run->status.success()) {
        const std::string diagnostics = detail::decode_utf8_lossy(run->stderr_bytes);
        return std::unexpected(engine_error(sanitize_diagnostics(detail::trim_white_space(diagnostics), 500)));
    }
    return parse_tsv_words(detail::decode_utf8_lossy(run->stdout_bytes), languages);
}

}  // namespace media::ocr
