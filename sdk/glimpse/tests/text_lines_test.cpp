/*
 * Passes byte strings through preview_markup and compares the exact markup that comes back. One
 * test walks a table of small inputs; the other builds inputs beyond the limits and derives what
 * it expects from max_text_lines and max_line_chars.
 */
#include <gtest/gtest.h>

#include "text_lines.hpp"

namespace glimpse::detail {
namespace {

std::string markup(const std::string& text) {
    return preview_markup(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(PreviewMarkup, MakesTextSafeForTheRenderer) {
    struct Case {
        const char* label;
        std::string in;
        std::string out;
    };
    // Tabs fill to a column: in "a\tb\t\tc", b lands in column 4 and c in column 12. In these rows
    // each bad byte gives its own U+FFFD, so \xE2\x82 gives two. The "b" after \x7f is a separate
    // literal because the hex escape would swallow it.
    const std::vector<Case> cases = {
        {"markup characters are escaped", "<b>Tom & Jerry</b>", "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;"},
        {"CR LF and lone CR end lines", "a\r\nb\rc", "a\nb\nc"},
        {"tabs reach the next stop of four", "a\tb\t\tc", "a   b       c"},
        {"byte-order mark dropped", "\xEF\xBB\xBFhi", "hi"},
        {"control characters dropped", std::string("a\x01\x1b[0m\x7f") + "b", "a[0mb"},
        {"broken UTF-8 becomes the replacement character", "caf\xe9!", "caf\xEF\xBF\xBD!"},
        {"overlong encoding refused", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a character cut by the end", "ok \xE2\x82", "ok \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"trailing blank lines and spaces dropped", "text\n\n  \n\t\n", "text"},
        {"only blanks gives nothing", " \n\t\r\n", ""},
        {"UTF-8 kept", "Grüße – 東京", "Grüße – 東京"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(markup(c.in), c.out);
    }
}

TEST(PreviewMarkup, KeepsOnlyTheFirstLinesAndCutsLongOnes) {
    std::string many;
    for (int i = 0; i < 200; ++i) many += "line " + std::to_string(i) + "\n";
    const std::string out = markup(many);
    // The last line kept has no newline after it, so there is one newline fewer than lines.
    EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')), max_text_lines - 1);
    EXPECT_EQ(out.substr(out.rfind('\n') + 1), "line " + std::to_string(max_text_lines - 1));

    const std::string wide = markup(std::string(1000, 'x') + "\nnext");
    EXPECT_EQ(wide, std::string(max_line_chars, 'x') + "\nnext");
    // Escapes count as one character each.
    EXPECT_EQ(markup(std::string(1000, '&')), [] {
        // The limit applies before escaping: each & kept becomes five characters of output.
        std::string s;
        for (std::size_t i = 0; i < max_line_chars; ++i) s += "&amp;";
        return s;
    }());
}

}  // namespace
}  // namespace glimpse::detail
