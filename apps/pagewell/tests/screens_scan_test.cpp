/*
 * Checks the two modes of the scan screen. Given no page, scan_view shows capture mode: the
 * scanner list, the segmented page settings and the row that starts a scan. Given a page, it shows
 * that page with its crop editor, text tools and page order. Buttons report through the channel,
 * while the segmented settings write into shared cells and post nothing, so tests look in a
 * different place for each. The fixture owns both the cells and the channel, and its capture and
 * review helpers pick the mode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/scan_view.hpp"
#include "screens_tree.hpp"
#include "vask_ui/widget/image_crop.hpp"
#include "vask_ui/widget/segment_binding.hpp"
#include "vask_ui/widget/toggle_group.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using model::ScannedPage;
using vask_ui::widget::BoxedWidget;
using model::SurfaceMessage;
using vask_ui::widget::LocalState;
using vask_ui::widget::image_crop::CropSelection;
using vask_ui::widget::image_crop::ImageCropEditor;
using vask_ui::widget::toggle_group::ToggleGroup;
namespace msg = model::msg;
namespace hp = hostops::printing;

// Printers and jobs are present and empty, so the scanner list is the one thing that differs
// between snapshots.
model::DeviceSnapshot snapshot_with(std::expected<std::vector<hp::ScannerDevice>, std::string> scanners) {
    return model::DeviceSnapshot{std::vector<hp::PrintQueue>{}, std::vector<hp::PrintJob>{}, std::move(scanners)};
}

// Makes four bytes for each pixel, so a 4 by 4 page has 64. The width is widened to size_t before
// multiplying, which keeps the product from wrapping in 32 bits. Text, stale and editing fields
// keep their defaults.
ScannedPage page_of(std::uint32_t width, std::uint32_t height) {
    ScannedPage page;
    page.status = "Recognized 12 words.";
    page.language = "Deutsch";
    page.width = width;
    page.height = height;
    page.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::size_t{width} * height * 4, 200);
    return page;
}

std::vector<std::string> keys_of(const std::vector<Button*>& buttons) {
    std::vector<std::string> keys;
    for (const Button* button : buttons) keys.push_back(button->id());
    return keys;
}

std::vector<std::string> labels_of(const std::vector<Button*>& buttons) {
    std::vector<std::string> labels;
    for (const Button* button : buttons) labels.push_back(button->label());
    return labels;
}

// The cells as the surface starts them: "300 dpi", "Color", "Flatbed", "English".
class ScanScreen : public ::testing::Test {
public:
    // Passing no page is what selects capture mode, and the page index is then just 0. The page
    // count still matters, as the "Current document" card shows it.
    BoxedWidget capture(const model::DeviceSnapshot& snapshot, std::optional<std::string> chosen = std::nullopt,
                        std::size_t page_count = 0, bool scanning = false,
                        std::optional<model::Notice> notice = std::nullopt) {
        return scan_view(snapshot, chosen, resolution, color, source, language, crop, std::nullopt, 0, page_count,
                         scanning, notice, *channel.tx);
    }
    // Passes an empty scanner list, no choice and no running scan, so what these tests find comes
    // from the page and its place. The index counts from 0.
    BoxedWidget review(const ScannedPage& page, std::size_t index, std::size_t count,
                       std::optional<model::Notice> notice = std::nullopt) {
        return scan_view(snapshot_with(std::vector<hp::ScannerDevice>{}), std::nullopt, resolution, color, source,
                         language, crop, page, index, count, false, notice, *channel.tx);
    }
    // The pushed pieces of the screen, under its scroll view.
    static Widget& outer_column(Widget& screen) { return *screen.children_mut().at(0); }

    // These members have to be public: a test body is a class derived from this one, and C++ does
    // not let it form a pointer such as &ScanScreen::resolution to a protected member of its base.
    // The cells also outlive the screens, which are locals of the tests, so a rebuilt screen finds
    // the values an earlier one left.
    Channel channel;
    LocalState<std::uint64_t> resolution{1};
    LocalState<std::uint64_t> color{0};
    LocalState<std::uint64_t> source{0};
    LocalState<std::uint64_t> language{0};
    LocalState<CropSelection> crop{CropSelection{0, 0, 1, 1}};
    const std::vector<hp::ScannerDevice> two_scanners{{"airscan:1", "Office scanner"}, {"airscan:2", "Desk scanner"}};
};

TEST_F(ScanScreen, ScannerCardFollowsTheScannerList) {
    const std::string empty_text =
        "No scanner is available. Check its cable or network connection, then refresh Pagewell.";
    struct Case {
        std::string name;
        std::expected<std::vector<hp::ScannerDevice>, std::string> scanners;
        std::optional<std::string> chosen;
        std::vector<std::string> labels;  // the buttons inside the "Scanner" card
        bool empty_text_shown;
        bool problem_shown;
    };
    // An empty list and a failed one are kept apart: the first shows the advice, the second the
    // problem with its retry, even if a scanner was chosen before. A choice marks a button only
    // when the whole id matches, so "airscan:" marks neither "airscan:1" nor "airscan:2". An
    // unknown id marks none and gives no error.
    const std::vector<Case> cases = {
        {"empty", std::vector<hp::ScannerDevice>{}, std::nullopt, {}, true, false},
        {"failed", std::unexpected(std::string("backend down")), std::nullopt, {"Try again"}, false, true},
        {"failed and chosen", std::unexpected(std::string("backend down")), "airscan:1", {"Try again"}, false, true},
        {"second chosen", two_scanners, "airscan:2", {"Office scanner", "Selected: Desk scanner"}, false, false},
        {"none chosen", two_scanners, std::nullopt, {"Office scanner", "Desk scanner"}, false, false},
        {"unknown chosen", two_scanners, "airscan:9", {"Office scanner", "Desk scanner"}, false, false},
        {"prefix is not equal", two_scanners, "airscan:", {"Office scanner", "Desk scanner"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxedWidget screen = capture(snapshot_with(c.scanners), c.chosen);
        const auto cards = cards_titled(*screen, "Scanner");
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(labels_of(buttons_of(*cards[0])), c.labels);
        EXPECT_EQ(has_text(*cards[0], empty_text), c.empty_text_shown);
        EXPECT_EQ(has_text(*cards[0], "Scanners couldn't be checked"), c.problem_shown);
    }
}

TEST_F(ScanScreen, EachScannerButtonSendsItsOwnIdUnderTheSharedKey) {
    BoxedWidget screen = capture(snapshot_with(two_scanners), "airscan:2");
    const std::vector<Button*> buttons = buttons_of(*cards_titled(*screen, "Scanner").at(0));
    ASSERT_EQ(buttons.size(), 2u);
    // The buttons share one key, so the key cannot tell the scanners apart and the id has to
    // travel in the message. The scanner already selected still sends its own.
    EXPECT_EQ(keys_of(buttons), (std::vector<std::string>{"pagewell.scan.device", "pagewell.scan.device"}));
    EXPECT_EQ(press_and_drain(*buttons[0], *channel.rx), std::vector<SurfaceMessage>{msg::SelectScanner{"airscan:1"}});
    EXPECT_EQ(press_and_drain(*buttons[1], *channel.rx), std::vector<SurfaceMessage>{msg::SelectScanner{"airscan:2"}});
}

TEST_F(ScanScreen, FailedScannersRetryWithRefresh) {
    BoxedWidget screen = capture(snapshot_with(std::unexpected(std::string("down"))));
    Button* retry = button_labelled(*cards_titled(*screen, "Scanner").at(0), "Try again");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(press_and_drain(*retry, *channel.rx), std::vector<SurfaceMessage>{msg::Refresh{}});
}

TEST_F(ScanScreen, ActionRowByScanningAndChoice) {
    struct Case {
        std::string name;
        std::expected<std::vector<hp::ScannerDevice>, std::string> scanners;
        std::optional<std::string> chosen;
        bool scanning;
        bool scan_button;
        bool scanning_text;
    };
    // Whether "Scan page" appears depends on having a choice and not on the list: "airscan:9" is
    // not listed, yet the button is there. A running scan takes the button away and shows the
    // text, even with nothing chosen. "Cancel" stays in all six cases.
    const std::vector<Case> cases = {
        {"nothing chosen", two_scanners, std::nullopt, false, false, false},
        {"empty list, nothing chosen", std::vector<hp::ScannerDevice>{}, std::nullopt, false, false, false},
        {"chosen", two_scanners, "airscan:1", false, true, false},
        {"chosen but not listed", two_scanners, "airscan:9", false, true, false},
        {"scanning, chosen", two_scanners, "airscan:1", true, false, true},
        {"scanning, nothing chosen", two_scanners, std::nullopt, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxedWidget screen = capture(snapshot_with(c.scanners), c.chosen, 0, c.scanning);
        // The action row is the last piece of the screen.
        Widget& column = outer_column(*screen);
        // The list from children_mut holds pointers, so the row remains valid after that list is
        // gone, for as long as the screen lives.
        Widget& row = *column.children_mut().back();
        std::vector<std::string> wanted_labels{"Cancel"};
        if (c.scan_button) wanted_labels.push_back("Scan page");
        EXPECT_EQ(labels_of(buttons_of(row)), wanted_labels);
        EXPECT_EQ(has_text(row, "Scanning page…"), c.scanning_text);
        // Counts the texts too, so that no other status can stand in the row. The row always has a
        // "Cancel" button, so the expected 0 also relies on texts_of leaving out button labels.
        EXPECT_EQ(texts_of(row).size(), c.scanning_text ? 1u : 0u);
    }
}

TEST_F(ScanScreen, CancelAndScanPageSendTheirMessages) {
    BoxedWidget screen = capture(snapshot_with(two_scanners), "airscan:1");
    Button* cancel = button_labelled(*screen, "Cancel");
    Button* start = button_labelled(*screen, "Scan page");
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(cancel->id(), "pagewell.scan.cancel");
    EXPECT_EQ(start->id(), "pagewell.scan.start");
    EXPECT_EQ(press_and_drain(*cancel, *channel.rx), std::vector<SurfaceMessage>{msg::ShowDashboard{}});
    EXPECT_EQ(press_and_drain(*start, *channel.rx), std::vector<SurfaceMessage>{msg::StartScan{}});
}

TEST_F(ScanScreen, CurrentDocumentCountsPagesWithoutASingular) {
    // The wording does not change for one page, so "1 pages" is the expected text here. Zero has a
    // sentence of its own.
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, "No pages captured yet"},
        {1, "1 pages captured — new scans will be added"},
        {12, "12 pages captured — new scans will be added"},
    };
    for (const auto& [count, text] : cases) {
        BoxedWidget screen = capture(snapshot_with(two_scanners), std::nullopt, count);
        const auto cards = cards_titled(*screen, "Current document");
        ASSERT_EQ(cards.size(), 1u);
        // Compares the full list of texts, so an extra line in the card would fail.
        EXPECT_EQ(texts_of(*cards[0]), (std::vector<std::string>{"Current document", text}));
    }
}

TEST_F(ScanScreen, HeaderAndNoticeByMode) {
    const model::Notice notice{"Text copied", "Paste the recognized text into any app.", true};
    struct Case {
        bool reviewing;
        std::string title;
        std::string subtitle;
    };
    for (const Case& c : std::vector<Case>{{false, "Scan a document", "Choose the scanner and how this page should look"},
                                           {true, "Scanned document", "Review the page before saving it"}}) {
        SCOPED_TRACE(c.title);
        for (const bool with_notice : {false, true}) {
            const std::optional<model::Notice> shown = with_notice ? std::optional(notice) : std::nullopt;
            BoxedWidget screen = c.reviewing ? review(page_of(4, 4), 0, 1, shown)
                                             : capture(snapshot_with(two_scanners), std::nullopt, 0, false, shown);
            EXPECT_EQ(screen->short_type_name(), "Scrollable");
            EXPECT_TRUE(has_text(*screen, c.title));
            EXPECT_TRUE(has_text(*screen, c.subtitle));
            const std::vector<Widget*> pieces = outer_column(*screen).children_mut();
            // Needed before the fixed positions below, of which 4 is the highest.
            ASSERT_GE(pieces.size(), 5u);
            // Header, gap 20, then the banner and gap 14 only with a notice.
            EXPECT_EQ(pieces[2]->short_type_name() == "Banner", with_notice);
            if (c.reviewing) {
                // The banner and its gap push the row down by two places.
                const std::size_t document_row = with_notice ? 4 : 2;
                EXPECT_EQ(labels_of(buttons_of(*pieces[document_row])),
                          (std::vector<std::string>{"Save document", "Scan another page"}));
            }
        }
    }
}

TEST_F(ScanScreen, BackButtonLeadsToTheDashboardInBothModes) {
    for (const bool reviewing : {false, true}) {
        BoxedWidget screen = reviewing ? review(page_of(4, 4), 0, 1) : capture(snapshot_with(two_scanners));
        // Searches just the first piece, the header, because other buttons post ShowDashboard as
        // well: "Cancel" in capture mode and "Back to Pagewell" in review mode.
        std::vector<Button*> buttons = buttons_of(*outer_column(*screen).children_mut().at(0));
        ASSERT_EQ(buttons.size(), 1u) << reviewing;
        EXPECT_EQ(press_and_drain(*buttons[0], *channel.rx), std::vector<SurfaceMessage>{msg::ShowDashboard{}});
    }
}

TEST_F(ScanScreen, SegmentedControlsShowTheirCellsUnderTheirIds) {
    struct Expected {
        std::string label;
        std::string id;
        std::vector<std::string> segments;
        std::string selected;
    };
    // The selected labels follow from the starting cells: resolution starts at 1, which is "300
    // dpi", and the others at 0, their first segment.
    const std::vector<Expected> wanted = {
        {"Quality", "pagewell.scan.resolution.select", {"150 dpi", "300 dpi", "600 dpi"}, "300 dpi"},
        {"Appearance", "pagewell.scan.color.select", {"Color", "Grayscale", "Text"}, "Color"},
        {"Paper source", "pagewell.scan.source.select", {"Flatbed", "Feeder", "Two-sided"}, "Flatbed"},
        {"Text language", "pagewell.scan.language.select", {"English", "Deutsch", "Français", "Español"}, "English"},
    };
    BoxedWidget screen = capture(snapshot_with(two_scanners));
    const auto cards = cards_titled(*screen, "Page settings");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(texts_of(*cards[0]),
              (std::vector<std::string>{"Page settings", "Quality", "Appearance", "Paper source", "Text language"}));
    const auto groups = find_all<ToggleGroup>(*cards[0]);
    // The count has to match before the loop indexes groups by the length of wanted.
    ASSERT_EQ(groups.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE(wanted[i].label);
        EXPECT_EQ(groups[i]->widget_id(), wanted[i].id);
        EXPECT_EQ(groups[i]->labels(), wanted[i].segments);
        EXPECT_EQ(groups[i]->selected_label(), wanted[i].selected);
        ASSERT_TRUE(groups[i]->bound_resource().has_value());
    }
}

TEST_F(ScanScreen, ChoosingASegmentPublishesIntoItsCellOnly) {
    struct Case {
        std::size_t group;
        std::uint64_t index;
        LocalState<std::uint64_t> ScanScreen::*cell;
    };
    // Pairs each group's position on the screen with the cell it should write. The pointer to
    // member lets one loop body read a different cell each time.
    const std::vector<Case> cases = {
        {0, 2, &ScanScreen::resolution}, {1, 1, &ScanScreen::color},
        {2, 2, &ScanScreen::source},     {3, 3, &ScanScreen::language},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        // The cells belong to the fixture and keep their values from one round to the next, so
        // they return to the starting 1, 0, 0, 0 first. This has to happen before the build, for
        // the screen to show them.
        resolution.publish(1), color.publish(0), source.publish(0), language.publish(0);
        BoxedWidget screen = capture(snapshot_with(two_scanners), "airscan:1");
        std::vector<ToggleGroup*> groups;
        collect_mut(*screen, groups);
        ASSERT_EQ(groups.size(), 4u);
        // Clears whatever is waiting, so that the empty result below speaks for the selection
        // alone.
        drain(*channel.rx);
        ASSERT_TRUE(groups[c.group]->select(c.index));
        EXPECT_EQ((this->*c.cell).get(), c.index);
        // A setting travels through its cell and not as a message.
        EXPECT_TRUE(drain(*channel.rx).empty());
        // The others keep their values.
        const std::vector<std::uint64_t> all{resolution.get(), color.get(), source.get(), language.get()};
        std::vector<std::uint64_t> expected{1, 0, 0, 0};
        // Just the chosen place differs from the start: group 0 with index 2 gives 2, 0, 0, 0, and
        // group 3 with index 3 gives 1, 0, 0, 3.
        expected[c.group] = c.index;
        EXPECT_EQ(all, expected);
        // The next build shows the new choice.
        BoxedWidget rebuilt = capture(snapshot_with(two_scanners), "airscan:1");
        // Nothing is reset between the selection and this build, so the index can have come only
        // from the cell.
        EXPECT_EQ(find_all<ToggleGroup>(*rebuilt)[c.group]->selected(), c.index);
    }
}

TEST_F(ScanScreen, PlatformSelectActionReachesTheCell) {
    BoxedWidget screen = capture(snapshot_with(two_scanners));
    std::vector<ToggleGroup*> groups;
    collect_mut(*screen, groups);
    ASSERT_EQ(groups.size(), 4u);
    const std::string operation(vask_ui::widget::kSelectActionId);
    // Selects by a named operation with a JSON text instead of a call to select. The control name
    // in it matches this group's id, so index 2 is taken over into the cell.
    groups[0]->invoke_resource_operation_v2(1, operation, R"({"control":"pagewell.scan.resolution.select","index":2})",
                                            {});
    EXPECT_EQ(resolution.get(), 2u);
    // Meant for another control: the resolution group declines it.
    groups[0]->invoke_resource_operation_v2(1, operation, R"({"control":"pagewell.scan.color.select","index":0})", {});
    EXPECT_EQ(resolution.get(), 2u);
    EXPECT_TRUE(drain(*channel.rx).empty());
}

TEST_F(ScanScreen, IndexPastTheSegmentsIsShownAsRead) {
    // Quality has three segments, 0 to 2. The 7 is neither clamped nor reset: the group reports it
    // as it stands and has no label for it, so a caller must allow for an absent label.
    resolution.publish(7);
    BoxedWidget screen = capture(snapshot_with(two_scanners));
    const ToggleGroup* quality = find_all<ToggleGroup>(*screen).at(0);
    EXPECT_EQ(quality->selected(), 7u);
    EXPECT_EQ(quality->selected_label(), std::nullopt);
}

TEST_F(ScanScreen, ReviewNavigationByPlace) {
    struct Case {
        std::size_t index;
        std::size_t count;
        std::string heading;
        std::string pages_line;
        std::vector<std::string> labels;
    };
    // The index counts from 0 and the texts from 1. The first page has no buttons leading back,
    // the last has none leading on, and a single page keeps just "Remove this page". The moves
    // follow the same rule as the steps. Unlike in capture mode, one page gets its own singular
    // wording.
    const std::vector<Case> cases = {
        {0, 1, "Page 1 of 1", "Page 1 selected · 1 page total", {"Remove this page"}},
        {0, 3, "Page 1 of 3", "Page 1 selected · 3 pages total",
         {"Next page", "Move after next page", "Remove this page"}},
        {1, 3, "Page 2 of 3", "Page 2 selected · 3 pages total",
         {"Previous page", "Next page", "Move before previous page", "Move after next page", "Remove this page"}},
        {2, 3, "Page 3 of 3", "Page 3 selected · 3 pages total",
         {"Previous page", "Move before previous page", "Remove this page"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        BoxedWidget screen = review(page_of(4, 4), c.index, c.count);
        EXPECT_TRUE(has_text(*screen, c.heading));
        const auto cards = cards_titled(*screen, "Pages in this document");
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(texts_of(*cards[0]), (std::vector<std::string>{"Pages in this document", c.pages_line}));
        EXPECT_EQ(labels_of(buttons_of(*cards[0])), c.labels);
    }
}

TEST_F(ScanScreen, ReviewButtonsSendTheirMessages) {
    ScannedPage page = page_of(4, 4);
    // Text that is also stale makes the copy and the update buttons appear together, and the
    // middle page of three brings out the steps and moves in both directions. So this one screen
    // holds the full set.
    page.text = "Hello";
    page.text_stale = true;
    BoxedWidget screen = review(page, 1, 3);
    struct Expected {
        std::string label;
        std::string key;
        SurfaceMessage message;
    };
    const std::vector<Expected> wanted = {
        {"Save document", "pagewell.scan.save-document", msg::SaveScannedDocument{}},
        {"Scan another page", "pagewell.scan.again", msg::ScanAnotherPage{}},
        {"Rotate right", "pagewell.scan.rotate", msg::RotatePage{}},
        {"Apply crop", "pagewell.scan.apply-crop", msg::ApplyCrop{}},
        {"Update recognized text", "pagewell.scan.recognize", msg::RecognizePage{}},
        {"Copy recognized text", "pagewell.scan.copy-text", msg::CopyRecognizedText{}},
        {"Previous page", "pagewell.scan.previous", msg::PreviousPage{}},
        {"Next page", "pagewell.scan.next", msg::NextPage{}},
        {"Move before previous page", "pagewell.scan.move-earlier", msg::MovePageEarlier{}},
        {"Move after next page", "pagewell.scan.move-later", msg::MovePageLater{}},
        {"Remove this page", "pagewell.scan.delete-page", msg::RemovePage{}},
        {"Export this page", "pagewell.scan.save-page", msg::SaveScannedPage{}},
        {"Back to Pagewell", "pagewell.scan.done", msg::ShowDashboard{}},
    };
    std::vector<Button*> buttons = buttons_of(*screen);
    // The 13 listed buttons and the header's one make 14. The exact count matters, as the loop
    // reads one place further along than its own index.
    ASSERT_EQ(buttons.size(), wanted.size() + 1);  // and the header's back button first
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        Button& button = *buttons[i + 1];
        SCOPED_TRACE(wanted[i].label);
        EXPECT_EQ(button.label(), wanted[i].label);
        EXPECT_EQ(button.id(), wanted[i].key);
        EXPECT_EQ(press_and_drain(button, *channel.rx), std::vector<SurfaceMessage>{wanted[i].message});
    }
}

TEST_F(ScanScreen, OrientationByWidthAndHeight) {
    // Landscape needs a width strictly greater than the height, so a square page counts as
    // portrait; a single pixel, 1001 against 1000, decides it.
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> cases = {
        {1000, 1000, "Portrait page"}, {1001, 1000, "Landscape page"}, {1000, 1001, "Portrait page"}};
    for (const auto& [width, height, label] : cases) {
        ScannedPage page;
        page.width = width;
        page.height = height;  // no pixels: the label reads only the sizes
        BoxedWidget screen = review(page, 0, 1);
        EXPECT_TRUE(has_text(*screen, label)) << width << "x" << height;
        EXPECT_TRUE(has_text(*screen, "Reading text as "));
    }
    BoxedWidget screen = review(page_of(4, 4), 0, 1);
    EXPECT_TRUE(has_text(*screen, "Reading text as Deutsch"));
    EXPECT_TRUE(has_text(*screen, "Recognized 12 words."));
}

TEST_F(ScanScreen, RecognizedTextAndToolsByPageState) {
    // 500 characters, of which the card shows the first 320: the two spaces and 318 of the x's.
    // The leading spaces are kept in the excerpt.
    const std::string long_text = std::string(2, ' ') + std::string(498, 'x');
    std::string accented;
    for (int i = 0; i < 400; ++i) accented += "é";
    // The limit counts characters and not bytes. Each "é" takes two bytes in UTF-8, so 320 of them
    // are 640 bytes, and a cut at byte 320 would show half as many.
    const std::string accented_excerpt = accented.substr(0, 640);  // 320 two-byte characters
    struct Case {
        std::string name;
        std::optional<std::string> text;
        bool stale;
        bool recognizing;
        std::optional<std::string> card_text;  // the excerpt shown, absent without the card
        std::vector<std::string> tools;        // buttons of the tools row
        bool updating_text;
    };
    const std::vector<std::string> base{"Rotate right", "Apply crop"};
    // Works on a copy, so base stays at its two buttons for the other rows.
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = base;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const std::vector<Case> cases = {
        {"500 characters", long_text, false, false, long_text.substr(0, 320), with({"Copy recognized text"}), false},
        {"multi-byte characters", accented, false, false, accented_excerpt, with({"Copy recognized text"}), false},
        {"short text", " Hello \n", false, false, " Hello \n", with({"Copy recognized text"}), false},
        {"only white space", " \n\t\u3000 ", false, false, std::nullopt, base, false},
        {"no text", std::nullopt, false, false, std::nullopt, base, false},
        {"no text, stale", std::nullopt, true, false, std::nullopt, with({"Update recognized text"}), false},
        {"recognizing and stale", std::nullopt, true, true, std::nullopt, base, true},
        {"recognizing with text", "Hi", false, true, "Hi", with({"Copy recognized text"}), true},
        {"stale with text", "Hi", true, false, "Hi", with({"Update recognized text", "Copy recognized text"}), false},
        // Blank within the first 320 characters: no card, but the whole text is still worth copying.
        {"text after 320 spaces", std::string(320, ' ') + "tail", false, false, std::nullopt,
         with({"Copy recognized text"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScannedPage page = page_of(4, 4);
        page.text = c.text;
        page.text_stale = c.stale;
        page.recognizing = c.recognizing;
        BoxedWidget screen = review(page, 0, 1);
        const auto cards = cards_titled(*screen, "Recognized text");
        ASSERT_EQ(cards.size(), c.card_text ? 1u : 0u);
        if (c.card_text) {
            EXPECT_EQ(texts_of(*cards[0]), (std::vector<std::string>{"Recognized text", *c.card_text}));
        }
        // Stops the round if the tools row is missing altogether.
        Button* rotate = button_labelled(*screen, "Rotate right");
        ASSERT_NE(rotate, nullptr);
        std::vector<std::string> tools;
        // Picks the tools out by label from the buttons of the full screen. They keep their screen
        // order, so the comparison checks that "Update recognized text" comes before "Copy
        // recognized text".
        for (Button* button : buttons_of(*screen)) {
            const std::string& label = button->label();
            if (label == "Rotate right" || label == "Apply crop" || label == "Update recognized text" ||
                label == "Copy recognized text") {
                tools.push_back(label);
            }
        }
        EXPECT_EQ(tools, c.tools);
        EXPECT_EQ(has_text(*screen, "Updating recognized text…"), c.updating_text);
    }
}

TEST_F(ScanScreen, APageBeingEditedSaysSoBesideItsTools) {
    struct Case {
        model::PageEdit editing;
        std::vector<std::string> shown;  // of "Rotating…" and "Cropping…"
    };
    // With no edit under way neither status may appear, and each edit shows its own and not the
    // other's. Looking for both every time is what proves the second half.
    for (const Case& c : {Case{model::PageEdit::None, {}}, Case{model::PageEdit::Rotating, {"Rotating…"}},
                          Case{model::PageEdit::Cropping, {"Cropping…"}}}) {
        SCOPED_TRACE(static_cast<int>(c.editing));
        ScannedPage page = page_of(4, 4);
        page.editing = c.editing;
        BoxedWidget screen = review(page, 0, 1);
        std::vector<std::string> shown;
        for (const char* status : {"Rotating…", "Cropping…"}) {
            if (has_text(*screen, status)) shown.push_back(status);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_NE(button_labelled(*screen, "Rotate right"), nullptr) << "the tools stay; a second edit gets a notice";
    }
}

TEST_F(ScanScreen, CropEditorSharesThePageAndTheCell) {
    const ScannedPage page = page_of(6, 3);
    BoxedWidget screen = review(page, 0, 1);
    const auto editors = find_all<ImageCropEditor>(*screen);
    ASSERT_EQ(editors.size(), 1u);
    // Compares addresses: the editor has to share the page's buffer, and a copy with equal bytes
    // would fail.
    EXPECT_EQ(editors[0]->page().pixels.get(), page.rgba.get());
    EXPECT_EQ(editors[0]->page().width, 6u);
    EXPECT_EQ(editors[0]->page().height, 3u);
    // Capture mode has no editor and review mode no segmented controls.
    EXPECT_TRUE(find_all<ToggleGroup>(*screen).empty());
    // The temporary screen lives until the end of this statement. The pointers found in it would
    // dangle after that, so the result is just tested for being empty and not kept.
    EXPECT_TRUE(find_all<ImageCropEditor>(*capture(snapshot_with(two_scanners))).empty());
}

}  // namespace
}  // namespace pagewell::screens
