#pragma once

// The prepared page as a PNG file that only lives while the engine reads it.

#include <expected>
#include <filesystem>

#include "handles/unique_fd.hpp"
#include "media/ocr/gray_image.hpp"
#include "media/ocr/ocr_types.hpp"

namespace media::ocr {

// The absolute temporary directory: TMPDIR when it is an absolute path, else /tmp.
std::filesystem::path temporary_directory();

// A fresh file ".tmpXXXXXX.png" (exclusive, mode 0600) holding the page as 8-bit grayscale PNG.
// The file is removed when this goes away, whatever happened in between.
class TempPage {
public:
    static std::expected<TempPage, OcrError> write(const GrayImage& image);

    TempPage(TempPage&& other) noexcept;
    TempPage& operator=(TempPage&& other) noexcept;
    TempPage(const TempPage&) = delete;
    TempPage& operator=(const TempPage&) = delete;
    ~TempPage();

    const std::filesystem::path& path() const { return path_; }

private:
    TempPage(std::filesystem::path path, handles::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    void release();

    std::filesystem::path path_;
    handles::UniqueFd fd_;
};

}  // namespace media::ocr
