#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pagewell::model {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// A change of the page's picture that a background job is making.
enum class PageEdit : std::uint8_t { None, Rotating, Cropping };

// One page of the scanned document.
struct ScannedPage {
    std::string status;    // the line under the page about recognition
    std::string language;  // display name of the recognition language
    std::optional<std::string> text;
    // The page as an encoded image file. The buffer's identity (not its contents) names the page
    // when a recognition result comes back.
    SharedBytes encoded;
    SharedBytes rgba;  // width * height * 4 bytes, row by row
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool text_stale = false;
    bool recognizing = false;
    // Set while a rotation or crop of this page runs; the page takes one at a time.
    PageEdit editing = PageEdit::None;

    // Copies the texts, sizes and flags; both buffers are shared.
    ScannedPage clone() const { return *this; }
    bool operator==(const ScannedPage&) const = default;
};

// A clone of the page, or absent.
inline std::optional<ScannedPage> copy_shown_page(const ScannedPage* page) {
    if (page == nullptr) return std::nullopt;
    return page->clone();
}

}  // namespace pagewell::model
