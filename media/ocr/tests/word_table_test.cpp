/*
 * Checks how the engine's TSV output becomes words and text. Small builders write table rows as
 * strings, parse_tsv_words reads them, and the tests compare the words, their order and the text
 * that recognized_text joins from them. The cases separate two outcomes: a row that breaks a rule
 * is dropped while its neighbours survive, but a bad language list, oversized output or too many
 * words fails the whole call. The language rule and the cleaning of diagnostic text are also
 * tested directly.
 */
#include "media/ocr/word_table.hpp"

#include <gtest/gtest.h>

#include "media/ocr/languages.hpp"

namespace media::ocr {
namespace {

// Twelve columns, which is the cell count a row must have to be accepted.
const std::string header = "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n";

// Cells are strings so that tests can pass malformed numbers. The level is the first cell of the
// row but the last parameter, so that only tests of the level need to give it.
std::string row(std::string page, std::string block, std::string par, std::string line, std::string word,
                std::string left, std::string top, std::string width, std::string height, std::string conf,
                std::string text, std::string level = "5") {
    return level + "\t" + page + "\t" + block + "\t" + par + "\t" + line + "\t" + word + "\t" + left + "\t" + top +
           "\t" + width + "\t" + height + "\t" + conf + "\t" + text + "\n";
}

// A row that passes the rules, leaving the text as the only thing that can get it rejected.
std::string good(std::string text) { return row("1", "1", "1", "1", "1", "10", "20", "30", "40", "90", text); }

TEST(LanguageList, FollowsTheRule) {
    struct Case {
        std::string list;
        bool valid;
    };
    // The length limit lies between 64 and 65 characters. A plus joins languages and may not end
    // the list, while an underscore within a name is accepted.
    const std::vector<Case> cases = {
        {"eng", true},        {"eng+deu", true},  {"chi_sim", true}, {"a", true},
        {std::string(64, 'e'), true},             {"", false},       {"eng+", false},
        {"-eng", false},      {"eng deu", false}, {"eng/deu", false}, {"é", false},
        {std::string(65, 'e'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_language_list(c.list), c.valid) << '"' << c.list << '"';
    // The parser applies the same rule itself, so a bad list is an error even when the output has
    // no words.
    auto r = parse_tsv_words(header, "eng+");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, OcrErrorKind::InvalidLanguages);
}

TEST(ParseTsvWords, HeaderOnlyIsAnEmptySuccess) {
    // The first line is dropped unread, so empty output and a single line of any text both give no
    // words, not an error. The language passed in is still reported.
    for (std::string output : {header, std::string(), std::string("anything at all")}) {
        auto r = parse_tsv_words(output, "eng");
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->words.empty());
        EXPECT_EQ(r->language, "eng");
        EXPECT_EQ(recognized_text(*r), "");
    }
}

TEST(ParseTsvWords, SkipsEveryRowThatBreaksARule) {
    struct Case {
        const char* why;
        std::string line;
    };
    // Each row has one flaw. "05" fails although it equals 5 as a number. The sums must fit in 32
    // bits: 4294967295 + 1 and 4294967290 + 6 both reach 4294967296, one past the largest value.
    // The string of controls is given its length because it contains a NUL, which would otherwise
    // end it early.
    const std::vector<Case> rejected = {
        {"13 cells", row("1", "1", "1", "1", "1", "10", "20", "30", "40", "90", "x\t")},
        {"11 cells", "5\t1\t1\t1\t1\t1\t10\t20\t30\t40\t90\n"},
        {"level 4", row("1", "1", "1", "1", "1", "10", "20", "30", "40", "90", "x", "4")},
        {"level 05", row("1", "1", "1", "1", "1", "10", "20", "30", "40", "90", "x", "05")},
        {"text of spaces", good("   ")},
        {"text of controls", good(std::string("\x01\x1b\0\x7f\xC2\x85 \r", 8))},
        {"empty text", good("")},
        {"text too long", good(std::string(4097, 'a'))},
        {"width 0", row("1", "1", "1", "1", "1", "10", "20", "0", "40", "90", "x")},
        {"height 0", row("1", "1", "1", "1", "1", "10", "20", "30", "0", "90", "x")},
        {"left + width overflows", row("1", "1", "1", "1", "1", "4294967295", "20", "1", "40", "90", "x")},
        {"top + height overflows", row("1", "1", "1", "1", "1", "10", "4294967290", "30", "6", "90", "x")},
        {"page -1", row("-1", "1", "1", "1", "1", "10", "20", "30", "40", "90", "x")},
        {"page 1.5", row("1.5", "1", "1", "1", "1", "10", "20", "30", "40", "90", "x")},
        {"lone plus", row("+", "1", "1", "1", "1", "10", "20", "30", "40", "90", "x")},
        {"empty number", row("", "1", "1", "1", "1", "10", "20", "30", "40", "90", "x")},
        {"number with space", row(" 1", "1", "1", "1", "1", "10", "20", "30", "40", "90", "x")},
        {"above 32 bits", row("4294967296", "1", "1", "1", "1", "10", "20", "30", "40", "90", "x")},
        {"confidence -1", row("1", "1", "1", "1", "1", "10", "20", "30", "40", "-1", "x")},
        {"confidence nan", row("1", "1", "1", "1", "1", "10", "20", "30", "40", "nan", "x")},
        {"confidence inf", row("1", "1", "1", "1", "1", "10", "20", "30", "40", "inf", "x")},
        {"confidence word", row("1", "1", "1", "1", "1", "10", "20", "30", "40", "high", "x")},
        {"confidence empty", row("1", "1", "1", "1", "1", "10", "20", "30", "40", "", "x")},
    };
    for (const auto& c : rejected) {
        // The bad row sits between two good ones, so the test also shows that parsing goes on
        // after it and that nothing else is lost.
        auto r = parse_tsv_words(header + good("before") + c.line + good("after"), "eng");
        ASSERT_TRUE(r.has_value()) << c.why;
        ASSERT_EQ(r->words.size(), 2u) << c.why;
        EXPECT_EQ(r->words[0].text, "before") << c.why;
        EXPECT_EQ(r->words[1].text, "after") << c.why;
    }
}

// Controls in the engine's text cells (NUL, escape sequences, a stray CR, C1 codes) are left
// out of the word; everything else stays as the engine read it, direction marks included.
TEST(ParseTsvWords, WordsKeepNoControls) {
    struct Case {
        std::string cell;
        std::string word;
    };
    // Only the control itself goes: without its ESC, a colour sequence leaves "[31m" behind as
    // plain text. The spaces in "\x01 padded \x02" become outer ones only once the controls are
    // gone, so trimming has to take that into account. Some literals are split because a hex
    // escape would swallow a following "e" as another digit.
    const std::vector<Case> cases = {
        {std::string("ab\0cd", 5), "abcd"},
        {"\x1b[31mred\x1b[0m", "[31mred[0m"},
        {"line\rfeed", "linefeed"},
        {"\x01 padded \x02", "padded"},
        {"c1\xC2\x80\xC2\x9F", "c1"},
        {"del\x7f", "del"},
        {"\xE2\x80\xAE" "evil", "\xE2\x80\xAE" "evil"},  // a direction override is text as recognised
        {"Stra\xC3\x9F" "e", "Stra\xC3\x9F" "e"},
    };
    for (const auto& c : cases) {
        auto r = parse_tsv_words(header + good(c.cell) + good("next"), "eng");
        ASSERT_TRUE(r.has_value()) << c.word;
        ASSERT_EQ(r->words.size(), 2u) << c.word;
        EXPECT_EQ(r->words[0].text, c.word);
        EXPECT_EQ(recognized_text(*r), c.word + " next") << "the only break is the word table's own";
    }
}

TEST(ParseTsvWords, ReadsTheFieldsOfAWord) {
    // The tab at the end of the text opens a thirteenth cell, so this row is dropped even though
    // its other fields are valid.
    auto r = parse_tsv_words(header + row("+2", "3", "4", "5", "6", "4294967294", "0", "1", "4294967295", "96.5",
                                          " \xC2\xA0Stra\xC3\x9F" "e\t"),
                             "deu");
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->words.empty()) << "a trailing tab makes 13 cells";

    // The same row without the tab is accepted at the edge of the range: left 4294967294 + width 1
    // and top 0 + height 4294967295 both give exactly the 32-bit maximum. A leading plus is
    // allowed, and the no-break space (C2 A0) is trimmed like an ordinary one.
    r = parse_tsv_words(header + row("+2", "3", "4", "5", "6", "4294967294", "0", "1", "4294967295", "96.5",
                                     " \xC2\xA0Stra\xC3\x9F" "e "),
                        "deu");
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->words.size(), 1u);
    // After the text come left, top, width, height and confidence, then page, block, paragraph,
    // line and word. The numbers differ for the most part, so swapped fields would show.
    const OcrWord expected{"Stra\xC3\x9F" "e", 4294967294u, 0, 1, 4294967295u, 0.965f, 2, 3, 4, 5, 6};
    EXPECT_EQ(r->words[0], expected);
    EXPECT_EQ(r->language, "deu");
}

TEST(ParseTsvWords, ScalesAndClampsConfidences) {
    struct Case {
        std::string cell;
        float expected;
    };
    // Percentages are divided by 100 and capped at 1, so 150 gives 1.0 and ".5" gives 0.005. "-0"
    // counts as zero, whereas -1 gets its row rejected in the test above. The comparison is exact,
    // so a change in how the division rounds can fail here.
    const std::vector<Case> cases = {{"96.5", 0.965f}, {"150", 1.0f}, {"0", 0.0f}, {"-0", 0.0f},
                                     {"+42", 0.42f},   {"1e2", 1.0f}, {".5", 0.005f}};
    for (const auto& c : cases) {
        auto r = parse_tsv_words(header + row("1", "1", "1", "1", "1", "1", "1", "1", "1", c.cell, "w"), "eng");
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->words.size(), 1u) << c.cell;
        EXPECT_EQ(r->words[0].confidence, c.expected) << c.cell;
    }
}

TEST(ParseTsvWords, LineEndsAndTheHeaderLine) {
    // CR LF line ends; the first line is skipped whatever it holds, even a valid word row.
    const std::string output = good("header-word") + "5\t1\t1\t1\t1\t1\t1\t1\t1\t1\t90\tone\r\n" +
                               "5\t1\t1\t1\t1\t2\t1\t1\t1\t1\t90\ttwo\r";
    auto r = parse_tsv_words(output, "eng");
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->words.size(), 2u);
    EXPECT_EQ(r->words[0].text, "one");
    EXPECT_EQ(r->words[1].text, "two") << "a CR without LF at the very end stays in the text, then is trimmed";
}

TEST(ParseTsvWords, SortsStablyIntoReadingOrder) {
    // Rows are given out of order. Block 10 must come after block 2, which holds only if the
    // numbers are compared as numbers and not as text. first-a and first-b have equal keys and
    // must keep their input order.
    const std::string output = header + row("1", "2", "1", "1", "1", "1", "1", "1", "1", "90", "late") +
                               row("1", "1", "1", "2", "1", "1", "1", "1", "1", "90", "second") +
                               row("1", "1", "1", "1", "1", "1", "1", "1", "1", "90", "first-a") +
                               row("1", "1", "1", "1", "1", "1", "1", "1", "1", "90", "first-b") +
                               row("1", "10", "1", "1", "1", "1", "1", "1", "1", "90", "last");
    auto r = parse_tsv_words(output, "eng");
    ASSERT_TRUE(r.has_value());
    std::vector<std::string> order;
    for (const auto& w : r->words) order.push_back(w.text);
    EXPECT_EQ(order, (std::vector<std::string>{"first-a", "first-b", "second", "late", "last"}));
}

TEST(ParseTsvWords, OutputAndWordLimits) {
    std::string exact = header;
    // Everything after the header is one long row without tabs. It is skipped, so only the size of
    // the output decides the result: the limit itself passes and one more byte fails.
    exact.resize(max_engine_output, 'x');
    EXPECT_TRUE(parse_tsv_words(exact, "eng").has_value());
    exact.push_back('x');
    auto too_long = parse_tsv_words(exact, "eng");
    ASSERT_FALSE(too_long.has_value());
    EXPECT_EQ(too_long.error().kind, OcrErrorKind::Engine);
    EXPECT_EQ(too_long.error().message, "OCR output exceeded the safety limit");

    std::string many = header;
    // The row is kept to 24 bytes because the header and max_words of these must stay within
    // max_engine_output; otherwise the size error would come before the word limit is reached.
    const std::string line = "5\t1\t1\t1\t1\t1\t1\t1\t1\t1\t9\tw\n";
    for (std::size_t i = 0; i < max_words; ++i) many += line;
    auto at_limit = parse_tsv_words(many, "eng");
    ASSERT_TRUE(at_limit.has_value());
    EXPECT_EQ(at_limit->words.size(), max_words);
    // One word too many fails the call; the list is not cut to the limit.
    auto over = parse_tsv_words(many + line, "eng");
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message, "OCR returned too many words");
    // Skipped rows do not count towards the limit.
    EXPECT_TRUE(parse_tsv_words(many + "4\t1\t1\t1\t1\t1\t1\t1\t1\t1\t9\tw\n", "eng").has_value());
}

// Builds a word directly, without the parser. The box and the confidence are fixed fillers, since
// only the text and the position numbers matter for joining.
OcrWord at(std::string text, std::uint32_t block, std::uint32_t paragraph, std::uint32_t line, std::uint32_t word,
           std::uint32_t page = 1) {
    return OcrWord{std::move(text), 0, 0, 1, 1, 1.0f, page, block, paragraph, line, word};
}

TEST(RecognizedText, JoinsWordsAndLines) {
    OcrResult r;
    // From "is" to "new", "new" to "block" and "block" to "page" the line number stays 2 while the
    // paragraph, the block and the page change in turn, so each of these must break the line by
    // itself. The jump from word 1 to word 5 on one line still gives a single space.
    r.words = {at("Dear", 1, 1, 1, 1),  at("reader,", 1, 1, 1, 2), at("this", 1, 1, 2, 1),
               at("is", 1, 1, 2, 5),    at("new", 1, 2, 2, 1),     at("block", 2, 2, 2, 1),
               at("page", 2, 2, 2, 1, 2)};
    EXPECT_EQ(recognized_text(r), "Dear reader,\nthis is\nnew\nblock\npage");
    // Separators go between words only, so a single word has none before or after it.
    OcrResult one;
    one.words = {at("alone", 1, 1, 1, 1)};
    EXPECT_EQ(recognized_text(one), "alone");
}

TEST(SanitizeDiagnostics, DropsControlsAndCuts) {
    // LF and tab are kept while CR, 0x01 and DEL are dropped, so a CR LF pair becomes a plain line
    // break.
    EXPECT_EQ(sanitize_diagnostics("bad\r\nline\tend\x01\x7F", 100), "bad\nline\tend");
    EXPECT_EQ(sanitize_diagnostics("a\xC2\x85" "b\xC3\xA9", 100), "ab\xC3\xA9") << "C1 controls are dropped";
    // Each of these characters takes two bytes, so a limit of 2 keeps four bytes and does not cut
    // a character in half.
    EXPECT_EQ(sanitize_diagnostics("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9") << "the limit counts characters";
    EXPECT_EQ(sanitize_diagnostics(std::string(4096, 'd'), 500), std::string(500, 'd'));
    // The three CRs use up nothing of the limit, so two letters still fit.
    EXPECT_EQ(sanitize_diagnostics("\r\r\rabc", 2), "ab") << "dropped characters do not count";
}

}  // namespace
}  // namespace media::ocr
