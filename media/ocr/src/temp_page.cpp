#include "media/ocr/temp_page.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "png_file.hpp"

namespace media::ocr {

std::filesystem::path temporary_directory() {
    const char* dir = std::getenv("TMPDIR");
    if (dir != nullptr && dir[0] == '/') return dir;
    return "/tmp";
}

std::expected<TempPage, OcrError> TempPage::write(const GrayImage& image) {
    // The name is made and opened in one exclusive step (mode 0600), never guessed and reused;
    // the absolute path also keeps the engine from reading it as one of its options.
    std::string name = (temporary_directory() / ".tmpXXXXXX.png").string();
    handles::UniqueFd fd(::mkostemps(name.data(), 4, O_CLOEXEC));
    if (!fd) return std::unexpected(OcrError{OcrErrorKind::Io, {}, std::error_code(errno, std::generic_category())});
    const int written_to = fd.get();
    TempPage page(name, std::move(fd));

    // Written here with the descriptor we own: the image library's own file targets would
    // duplicate it without close-on-exec, and another thread's engine could inherit it.
    auto written = detail::write_stored_png(written_to, image);
    if (!written) return std::unexpected(OcrError{OcrErrorKind::Image, std::move(written.error()), {}});
    return page;
}

TempPage::TempPage(TempPage&& other) noexcept : path_(std::move(other.path_)), fd_(std::move(other.fd_)) {
    other.path_.clear();
}

TempPage& TempPage::operator=(TempPage&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = std::move(other.fd_);
        other.path_.clear();
    }
    return *this;
}

TempPage::~TempPage() { release(); }

// Removed first, then closed: a failure to remove is not worth reporting.
void TempPage::release() {
    if (!path_.empty()) ::unlink(path_.c_str());
    fd_.reset();
    path_.clear();
}

}  // namespace media::ocr
