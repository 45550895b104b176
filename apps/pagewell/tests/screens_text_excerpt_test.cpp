#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/text_excerpt.hpp"
#include "screens/unicode_text.hpp"

namespace pagewell::screens {
namespace {

TEST(TextExcerpt, CutsByCharactersNeverInsideOne) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string excerpt;
    };
    const std::vector<Case> cases = {
        {"", 3, ""},
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"éàü", 2, "éà"},
        {"a\u20ACb", 2, "a\u20AC"},           // three-byte character kept whole
        {"\U0001F600\U0001F600x", 1, "\U0001F600"},  // four-byte character kept whole
        {"\xFF\xFEzz", 2, "\xFF\xFE"},          // each malformed byte counts as one
        {"a\xE2\x82", 2, "a\xE2"},              // a cut-off sequence: its bytes stand alone
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_characters(c.text, c.count), c.excerpt) << c.text << " " << c.count;
    }
}

TEST(TextExcerpt, BlankMeansOnlyUnicodeWhiteSpace) {
    struct Case {
        std::string text;
        bool blank;
    };
    const std::vector<Case> cases = {
        {"", true},
        {" \t\r\n\v\f", true},
        {"\u00A0\u2003\u3000\u2028", true},
        {"  x  ", false},
        {"\u200B", false},  // zero width space is not white space
        {"\xFF", false},    // a malformed byte is not white space
    };
    for (const Case& c : cases) EXPECT_EQ(is_blank(c.text), c.blank) << c.text;
}

// A name that is not well-formed UTF-8 is never shown as it stands, so the check must refuse
// every malformed form and accept every well-formed one, the replacement character included.
TEST(Utf8Check, AcceptsWellFormedTextOnly) {
    struct Case {
        std::string text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"Report.pdf", true},
        {"R\xC3\xA9sum\xC3\xA9.pdf", true},
        {"\xEF\xBF\xBD", true},              // U+FFFD written out is a character like any other
        {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF, the last one
        {"\x80", false},                     // a continuation byte alone
        {"\xC0\xAF", false},                 // overlong "/"
        {"\xE0\x80\xAF", false},             // overlong in three bytes
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // past U+10FFFF
        {"cut\xE2\x82", false},              // cut short at the end
        {"\xE2\x82x", false},                // cut short in the middle
    };
    for (const Case& c : cases) EXPECT_EQ(valid_utf8(c.text), c.valid) << ::testing::PrintToString(c.text);
}

}  // namespace
}  // namespace pagewell::screens
