#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media::pdf {

// The invisible text of a page, laid out so that every line lies inside the margins: the
// recognised lines from the top down, each wrapped at spaces to the width of the box, at 10
// points unless the text needs a smaller size to fit.
struct TextLayer {
    std::int64_t size = 0;     // font size, hundredths of a point
    std::int64_t leading = 0;  // distance between baselines, hundredths of a point
    std::int64_t first_baseline = 0;  // height of the first baseline, hundredths of a point
    std::vector<std::string> lines;  // encoded bytes of each line, top first
};

// Whether the text holds nothing but white space.
bool is_blank_text(std::string_view text);

// The recognised lines, split at every kind of line break, each encoded for the font.
std::vector<std::string> encoded_lines(std::string_view text);

// Width of encoded bytes in the font, in thousandths of the font size.
std::uint64_t text_width_units(std::string_view encoded);

// Wraps one encoded line so that no piece is wider than the box at the given size (hundredths
// of a point). A word that is wider than the box on its own is cut between characters.
std::vector<std::string> wrap_line(std::string_view encoded, std::int64_t size);

TextLayer lay_out_text(std::string_view text);

// The text object that draws the layer invisibly with font /F1, ending in a line feed.
std::string text_layer_operators(const TextLayer& layer);

}  // namespace media::pdf
