#pragma once

// The pictures of the preview scenes, drawn pixel by pixel so that no file, codec or font is
// needed to show them.

#include <cstdint>

#include "model/records.hpp"

namespace pagewell::scenes {

inline constexpr std::uint32_t kPrintPictureWidth = 320;
inline constexpr std::uint32_t kPrintPictureHeight = 420;
inline constexpr std::uint32_t kScannedPictureWidth = 320;
inline constexpr std::uint32_t kScannedPictureHeight = 440;

// A document page: a coloured heading band above six lines of text.
model::PreviewReady sample_print_picture();

// A scanned receipt with its recognised text; its encoded file is empty.
model::ScannedPage sample_scanned_page();

}  // namespace pagewell::scenes
