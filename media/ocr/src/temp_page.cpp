#include "media/ocr/temp_page.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vips_support.hpp"

namespace media::ocr {
namespace {

std::string system_message(int e) { return std::error_code(e, std::generic_category()).message(); }

bool write_all(int fd, const std::uint8_t* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::filesystem::path temporary_directory() {
    const char* dir = std::getenv("TMPDIR");
    if (dir != nullptr && dir[0] == '/') return dir;
    return "/tmp";
}

std::expected<TempPage, OcrError> TempPage::write(const GrayImage& image) {
    if (!detail::vips_ready()) return std::unexpected(OcrError{OcrErrorKind::Image, "the image library could not start", {}});

    // The name is made and opened in one exclusive step (mode 0600), never guessed and reused;
    // the absolute path also keeps the engine from reading it as one of its options.
    std::string name = (temporary_directory() / ".tmpXXXXXX.png").string();
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) return std::unexpected(OcrError{OcrErrorKind::Io, {}, std::error_code(errno, std::generic_category())});
    TempPage page(name, fd);

    // Encoded in memory and written here: the library's own file targets would duplicate the
    // descriptor without close-on-exec, and another thread's engine could inherit it.
    detail::ImagePtr view(vips_image_new_from_memory(image.pixels.data(), image.pixels.size(),
                                                     static_cast<int>(image.width),
                                                     static_cast<int>(image.height), 1, VIPS_FORMAT_UCHAR));
    if (!view) return std::unexpected(OcrError{OcrErrorKind::Image, detail::take_error("the page could not be encoded"), {}});
    view->Type = VIPS_INTERPRETATION_B_W;
    void* png = nullptr;
    std::size_t size = 0;
    // The fastest deflate level: the file lives for one engine run, and at level 1 encoding a
    // 600 dpi page costs a third of the default level's time for a file about 20% larger.
    // Unfiltered rows, said outright: adaptive filtering would triple the time again. Storing
    // without compression halves the encoding once more but writes 35 MB for an A4 page at
    // 600 dpi, and the engine reads that no faster.
    if (vips_pngsave_buffer(view.get(), &png, &size, "compression", 1, "filter", VIPS_FOREIGN_PNG_FILTER_NONE,
                            nullptr) != 0) {
        return std::unexpected(OcrError{OcrErrorKind::Image, detail::take_error("the page could not be encoded"), {}});
    }
    int error = 0;
    const bool written = write_all(fd, static_cast<const std::uint8_t*>(png), size, error);
    g_free(png);
    if (!written) return std::unexpected(OcrError{OcrErrorKind::Image, system_message(error), {}});
    return page;
}

TempPage::TempPage(TempPage&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
    other.path_.clear();
    other.fd_ = -1;
}

TempPage& TempPage::operator=(TempPage&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        other.path_.clear();
        other.fd_ = -1;
    }
    return *this;
}

TempPage::~TempPage() { release(); }

// Removed first, then closed: a failure to remove is not worth reporting.
void TempPage::release() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (fd_ >= 0) ::close(fd_);
    path_.clear();
    fd_ = -1;
}

}  // namespace media::ocr
