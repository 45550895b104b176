/*
 * Checks the two steps that turn UTF-8 text into bytes for a PDF string, the WinAnsi encoding and
 * the escaping, and also how numbers are written in PDF syntax. The string tests are tables of
 * input and exact expected output. Characters the encoder has no byte for become question marks,
 * so the output stays usable for any input in the tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf_number.hpp"
#include "win_ansi.hpp"

namespace media::pdf {
namespace {

struct EncodeCase {
    const char* name;
    std::string text;
    std::string bytes;
};

class EncodeWinAnsi : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeWinAnsi, GivesOneBytePerCharacter) {
    EXPECT_EQ(encode_win_ansi(GetParam().text), GetParam().bytes);
}

// A well-formed character without a byte gives one question mark however long its UTF-8 form is:
// the control case has three ASCII controls, two two-byte C1 controls and a NUL, hence six.
// Malformed input gives one per bad byte, so the cut-off E2 82 becomes two. The NUL is built with
// an explicit count because a plain literal would end there, and "\xFF" "b" is split because b
// would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeWinAnsi,
    ::testing::Values(
        EncodeCase{"Cafe", "caf\u00e9 \u2013 50%", "\x63\x61\x66\xE9\x20\x96\x20\x35\x30\x25"},
        EncodeCase{"Latin1Range", "\u00a1\u00ff~ ", "\xA1\xFF~ "},
        EncodeCase{"TabAndNoBreakSpace", "a\tb\u00a0c", "a b c"},
        EncodeCase{"EightExtras", "\u2013\u2014\u2018\u2019\u201c\u201d\u2022\u2026",
                   "\x96\x97\x91\x92\x93\x94\x95\x85"},
        EncodeCase{"EuroAndCjk", "\u20ac\u4e2d\U0001F600", "???"},
        EncodeCase{"ControlsAndC1", std::string("\x01\x1f\x7f", 3) + "\u0080\u009f" + std::string(1, '\0'),
                   "??????"},
        EncodeCase{"LineBreaksPassThrough", "a\nb\r", "a\nb\r"},
        EncodeCase{"MalformedUtf8", "a\xC3(\xFF" "b\xE2\x82", "a?(?b??"},
        EncodeCase{"OverlongAndSurrogate", "\xC0\xAF\xED\xA0\x80", "?????"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LiteralCase {
    const char* name;
    std::string text;
    std::string literal;
};

class PdfStringLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(PdfStringLiteral, EscapesTheSpecialBytes) {
    EXPECT_EQ(pdf_string_literal(GetParam().text), GetParam().literal);
}

// The expected text has no enclosing parentheses; those are not part of this function's result.
// Parentheses are escaped even when balanced, and line breaks become escapes, as a raw CR in a PDF
// string would be read as LF. The last case shows that the input is UTF-8 and is encoded on the
// way.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdfStringLiteral,
    ::testing::Values(LiteralCase{"ParenthesesAndBackslash", "(a)\\", "\\(a\\)\\\\"},
                      LiteralCase{"SpacesKept", " a ", " a "},
                      LiteralCase{"Unbalanced", "))((", "\\)\\)\\(\\("},
                      LiteralCase{"LineBreaks", "a\r\nb", "a\\r\\nb"},
                      LiteralCase{"Transcoded", "\u00e9\u2026\u20ac", "\xE9\x85?"}),
    [](const auto& info) { return std::string(info.param.name); });

// PDF numbers have no exponent form, so 1e-7 and 1e21 must be written out in full, and negative
// zero loses its sign.
TEST(PdfNumber, UsesTheFewestDigitsInPlainNotation) {
    struct Case {
        double value;
        const char* text;
    };
    for (auto [value, text] : std::initializer_list<Case>{{559, "559"},
                                                          {141.5, "141.5"},
                                                          {790.7145161290323, "790.7145161290323"},
                                                          {345.42857142857144, "345.42857142857144"},
                                                          {1e-7, "0.0000001"},
                                                          {1e21, "1000000000000000000000"},
                                                          {-0.0, "0"}}) {
        EXPECT_EQ(format_pdf_number(value), text) << value;
    }
    EXPECT_EQ(format_hundredths(1000), "10");
    EXPECT_EQ(format_hundredths(1250), "12.5");
    EXPECT_EQ(format_hundredths(7), "0.07");
    EXPECT_EQ(format_hundredths(81300), "813");
}

}  // namespace
}  // namespace media::pdf
