#pragma once

// One run of the external OCR engine `tesseract` on a PNG file.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string_view>

#include "limitrun/run.hpp"
#include "media/ocr/ocr_types.hpp"

namespace media::ocr {

struct EngineLimits {
    std::size_t stdout_bytes = 16777216;
    std::size_t stderr_bytes = 4096;
    std::chrono::milliseconds time = std::chrono::seconds(120);
};

// "tesseract" PNG stdout -l LANGUAGES tsv, found on PATH, under the limits above; it inherits
// this process's environment, with OMP_THREAD_LIMIT=1 so that it runs on one thread.
std::expected<OcrResult, OcrError> run_ocr_engine(const std::filesystem::path& png, std::string_view languages);
// The same under other limits; for tests that cannot wait two minutes.
std::expected<OcrResult, OcrError> run_ocr_engine(const std::filesystem::path& png, std::string_view languages,
                                                  const EngineLimits& limits);

// The command line the engine is started with.
limitrun::PreparedCommand engine_command(const std::filesystem::path& png, std::string_view languages);

}  // namespace media::ocr
