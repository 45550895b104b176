#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace media::pdf {

// Where a picture goes on the page: scaled to fit inside the margins, enlarged when smaller,
// centred. Points.
struct PicturePlacement {
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;
};

PicturePlacement place_picture(std::uint32_t width, std::uint32_t height);

// "q dw 0 0 dh x y cm /ImN Do Q\n" for the picture named after the input position.
std::string picture_operators(std::uint32_t width, std::uint32_t height, std::size_t position);

// The page's content stream: the picture, then the invisible text when there is any.
std::string page_content(std::uint32_t width, std::uint32_t height, std::size_t position,
                         std::string_view text);

}  // namespace media::pdf
