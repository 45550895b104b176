/*
 * Pins down the value rules of the model's records and messages: what a clone shares, when two
 * messages are equal, and which text or language is picked for an input. The messages carry pages,
 * so their equality rests on the buffer identity that cloning keeps.
 */
#include <gtest/gtest.h>

#include "model/message.hpp"
#include "model/records.hpp"

namespace pagewell::model {
namespace {

// The sizes agree: 2 x 2 pixels at four bytes each make the 16 bytes of rgba.
ScannedPage sample_page() {
    ScannedPage page;
    page.status = "Recognized 3 words.";
    page.language = "English";
    page.text = "one two three";
    page.encoded = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
    page.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(16, 255));
    page.width = 2;
    page.height = 2;
    return page;
}

TEST(ScannedPage, CloneCopiesTextsAndSharesBuffers) {
    const ScannedPage first = sample_page();
    ScannedPage second = first.clone();
    second.status = "changed";
    EXPECT_EQ(first.status, "Recognized 3 words.");
    // Comparing the raw pointers proves that the clone shares the buffer; equal bytes alone would
    // also pass for a deep copy.
    EXPECT_EQ(second.encoded.get(), first.encoded.get());
    EXPECT_EQ(second.rgba.get(), first.rgba.get());
    // The buffer names the page: a result built from either clone names the same page.
    const msg::RecognitionFinished a{first.encoded, msg::Recognized{std::nullopt, "x"}};
    const msg::RecognitionFinished b{second.encoded, msg::Recognized{std::nullopt, "x"}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(copy_shown_page(nullptr), std::nullopt);
}

TEST(SurfaceMessage, NumberedInOrderAndComparedByValue) {
    // The position in the variant is part of what is tested: inserting an alternative before one
    // of these shifts its number and fails here.
    EXPECT_EQ(SurfaceMessage(msg::Refresh{}).index(), 0u);
    EXPECT_EQ(SurfaceMessage(msg::OperationFinished{}).index(), 14u);
    EXPECT_EQ(SurfaceMessage(msg::OpenScan{}).index(), 19u);
    EXPECT_EQ(SurfaceMessage(msg::RecognitionFinished{}).index(), 35u);

    const SurfaceMessage enable{msg::SetPrinterEnabled{"Studio", true}};
    EXPECT_EQ(clone(enable), enable);
    EXPECT_NE(enable, SurfaceMessage(msg::SetPrinterEnabled{"Studio", false}));
    EXPECT_NE(SurfaceMessage(msg::CancelJob{"a-1"}), SurfaceMessage(msg::RequestCancelJob{"a-1"}));

    // Two pages with equal bytes in different buffers are different pages.
    ScannedPage p = sample_page();
    ScannedPage q = p.clone();
    q.encoded = std::make_shared<const std::vector<std::uint8_t>>(*p.encoded);
    EXPECT_NE(SurfaceMessage(msg::ScanFinished{p}), SurfaceMessage(msg::ScanFinished{q}));
    EXPECT_EQ(SurfaceMessage(msg::ScanFinished{std::unexpected(std::string("x"))}),
              SurfaceMessage(msg::ScanFinished{std::unexpected(std::string("x"))}));
}

TEST(OutcomeTexts, PickThePairByOutcome) {
    const OutcomeTexts texts{"Printer added", "Studio is ready.", "Could not add printer", "Try again."};
    // Each call works on its own copy, so both outcomes are picked from the same four texts.
    EXPECT_EQ(OutcomeTexts(texts).notice_for(true), (Notice{"Printer added", "Studio is ready.", true}));
    EXPECT_EQ(OutcomeTexts(texts).notice_for(false), (Notice{"Could not add printer", "Try again.", false}));
}

TEST(RecognitionLanguage, ByIndexAndBackByName) {
    struct Case {
        std::uint64_t index;
        std::string_view code;
        std::string_view name;
    };
    // Only 0 to 3 select a language of their own. Larger values fall back to English instead of
    // wrapping: 7 modulo 4 would be 3, Spanish.
    for (const Case& c : std::vector<Case>{{0, "eng", "English"}, {1, "deu", "German"}, {2, "fra", "French"},
                                           {3, "spa", "Spanish"}, {7, "eng", "English"},
                                           {UINT64_MAX, "eng", "English"}}) {
        EXPECT_EQ(RecognitionLanguage::for_index(c.index), (RecognitionLanguage{c.code, c.name})) << c.index;
        EXPECT_EQ(RecognitionLanguage::code_for_name(c.name), c.code);
    }
    // Names are matched with their case, so "german" gets the fallback code and not "deu".
    EXPECT_EQ(RecognitionLanguage::code_for_name("german"), "eng");
}

}  // namespace
}  // namespace pagewell::model
