#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/text_excerpt.hpp"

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

}  // namespace
}  // namespace pagewell::screens
