#pragma once

// The picture formats a scanner delivers, told apart by their leading bytes alone.

#include <cstdint>
#include <optional>
#include <span>

namespace media::ocr::detail {

enum class PageFormat { Png, Jpeg, Tiff, Pnm };

// None for anything else (PDF, SVG, GIF, WebP, formats read through external converters, ...).
std::optional<PageFormat> page_format(std::span<const std::uint8_t> bytes);

}  // namespace media::ocr::detail
