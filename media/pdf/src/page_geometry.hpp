#pragma once

namespace media::pdf {

// A4 in points, with the same margin on every side for the picture and the text.
inline constexpr int page_width = 595;
inline constexpr int page_height = 842;
inline constexpr int page_margin = 18;
inline constexpr int inner_width = page_width - 2 * page_margin;    // 559
inline constexpr int inner_height = page_height - 2 * page_margin;  // 806

}  // namespace media::pdf
