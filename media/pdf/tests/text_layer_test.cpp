/*
 * Checks how text becomes the lines of a PDF text layer: splitting at line breaks, wrapping to the
 * box width, choosing a font size and writing the operators. Sizes and positions are in hundredths
 * of a point and text widths in thousandths of the font size, so width times size compares with
 * box_units without rounding. The wrapping and layout tests join the resulting lines and compare
 * words with the input, which shows that nothing was lost, added or reordered.
 */
#include <gtest/gtest.h>

#include <string>

#include "concat.hpp"
#include "text_layer.hpp"
#include "test_support.hpp"

namespace media::pdf {
namespace {

using testing::words_of;

// Hundredths of a point x thousandths of the font size, for the 559-point box.
constexpr std::uint64_t box_units = 559ull * 100 * 1000;

// The space after each line means a word cut across two lines comes back as two words, so
// comparing through words_of also catches cuts.
std::string join_words(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line + " ";
    return all;
}

// Each word carries its index ("word0 word1 word2"), so a dropped, repeated or swapped word
// changes the comparison.
std::string long_line(std::size_t words) {
    std::string line;
    for (std::size_t k = 0; k < words; ++k) line += concat({k ? " word" : "word", std::to_string(k)});
    return line;
}

TEST(TextLayer, SplitsAtEveryKindOfLineBreakAndKeepsBlankLines) {
    EXPECT_EQ(encoded_lines("one\ntwo\r\nthree\rfour\n\nsix\u2028seven"),
              (std::vector<std::string>{"one", "two", "three", "four", "", "six", "seven"}));
    // The first line is shown where Td put it, and each later line starts with T*, which moves
    // down by the 12-point leading. A blank line is a T* alone, so "four" keeps its distance. Mode
    // 3 Tr makes the text invisible.
    EXPECT_EQ(text_layer_operators(lay_out_text("one\ntwo\n\nfour")),
              "BT /F1 10 Tf 3 Tr 12 TL 18 814 Td\n(one) Tj\nT* (two) Tj\nT*\nT* (four) Tj\nET\n");
}

TEST(TextLayer, WrapsLongLinesAtSpacesInsideTheBox) {
    std::string line = long_line(300);
    for (std::int64_t size : {1000, 730, 250}) {
        auto pieces = wrap_line(line, size);
        EXPECT_GT(pieces.size(), 1u);
        for (const auto& piece : pieces) {
            EXPECT_LE(text_width_units(piece) * size, box_units) << piece;
            EXPECT_NE(piece.front(), ' ');
        }
        EXPECT_EQ(words_of(join_words(pieces)), words_of(line)) << size;
    }
    EXPECT_EQ(wrap_line(" a ", 1000), (std::vector<std::string>{" a "}));
    EXPECT_EQ(wrap_line("", 1000), (std::vector<std::string>{""}));
}

TEST(TextLayer, CutsAWordWiderThanTheBoxBetweenCharacters) {
    std::string word(400, 'W');  // 9.44 points each at 10 points
    auto pieces = wrap_line(word, 1000);
    // One W takes 944 * 1000 units and the box holds 55,900,000, so 59 fit on a line: six full
    // pieces make 354 and the seventh holds the other 46.
    ASSERT_EQ(pieces.size(), 7u);
    std::string joined;
    for (const auto& piece : pieces) {
        EXPECT_LE(text_width_units(piece) * 1000, box_units);
        joined += piece;
    }
    EXPECT_EQ(joined, word);
}

struct LayoutCase {
    const char* name;
    std::string text;
    std::int64_t size;  // expected font size, or 0 for "smaller than 10 points"
};

class LayOutText : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayOutText, EveryLineLiesInsideTheBoxInReadingOrder) {
    const auto& c = GetParam();
    auto layer = lay_out_text(c.text);
    if (c.size != 0) {
        EXPECT_EQ(layer.size, c.size);
    } else {
        EXPECT_LT(layer.size, 1000);
        EXPECT_GT(layer.size, 0);
    }
    // The page is 842 points high with an 18-point margin, and the first baseline lies one font
    // size below the top margin: at size 1000 that is 81400, or 814 points.
    EXPECT_EQ(layer.first_baseline, 84200 - 1800 - layer.size);
    auto last_baseline = layer.first_baseline - static_cast<std::int64_t>(layer.lines.size() - 1) * layer.leading;
    // A quarter of the font size is kept below the last baseline for descenders, and that too must
    // stay above the bottom margin.
    EXPECT_GE(last_baseline - layer.size / 4, 1800);
    EXPECT_GE(layer.leading, layer.size * 6 / 5);
    for (const auto& line : layer.lines) {
        EXPECT_LE(text_width_units(line) * layer.size, box_units);
    }
    EXPECT_EQ(words_of(join_words(layer.lines)), words_of(c.text));
}

std::string many_lines(std::size_t count, std::size_t words) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) text += long_line(words) + "\n";
    return text;
}

// At 10 points the lines are 12 points apart, so 60 of them fit on the page and 200 do not.
// VeryLongWord must shrink as well: its word is too wide at 10 points, and the word comparison
// forbids cutting it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayOutText,
    ::testing::Values(LayoutCase{"ShortLines", "Dear reader,\nthis is a letter.\n", 1000},
                      LayoutCase{"OneLongLine", long_line(400), 1000},
                      LayoutCase{"FullPage", many_lines(60, 10), 1000},
                      LayoutCase{"TooManyLines", many_lines(200, 12), 0},
                      LayoutCase{"HugeText", many_lines(2000, 20), 0},
                      LayoutCase{"VeryLongWord", concat({"short ", std::string(150, 'm'), " end"}), 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace media::pdf
