#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pagewell::surface {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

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

    // Copies the texts, sizes and flags; both buffers are shared.
    ScannedPage clone() const { return *this; }
    bool operator==(const ScannedPage&) const = default;
};

// A clone of the page, or absent.
inline std::optional<ScannedPage> copy_shown_page(const ScannedPage* page) {
    if (page == nullptr) return std::nullopt;
    return page->clone();
}

}  // namespace pagewell::surface
