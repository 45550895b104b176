/*
 * Checks the small builders that the screens are put together from: buttons, texts, frames,
 * headers, banners and the functions that turn model values into labels. Widget builders are
 * checked by casting the result to its concrete type and reading its fields or children, label
 * functions by tables of input and expected text. Where a builder takes a sender, the test owns a
 * channel, presses the button or calls the callback, and drains the receiving end to see what was
 * posted. The last part runs text with control characters and broken UTF-8 through the label
 * functions and the notice banner, which must agree on what they show.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pagewell/testing/case_name.hpp"
#include "screens/blocks.hpp"
#include "screens/unicode_text.hpp"
#include "screens_tree.hpp"
#include "vask_ui/widget/banner.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/spacer.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using vask_actions::resource::ExecutionKind;
using vask_ui::widget::banner::Banner;
using vask_ui::widget::column::Column;
using vask_ui::widget::container::Container;
using vask_ui::widget::progress_bar::ProgressBar;
using vask_ui::widget::row::Row;
using vask_ui::widget::spacer::Spacer;
using vask_ui::widget::text::Text;

// Gives access to the button inside the box. The box keeps ownership, so the reference is good
// only while that widget lives.
Button& as_button(BoxedWidget& widget) {
    auto* button = dynamic_cast<Button*>(widget.get());
    EXPECT_NE(button, nullptr);
    return *button;
}

// ---- Buttons -------------------------------------------------------------------------------

struct SendingButtonCase {
    std::string name;
    // Key and label are fixed inside each lambda, so one test body can check every builder; only
    // the sender and the message come from the test.
    std::function<BoxedWidget(const MessageSender&, SurfaceMessage)> make;
    std::uint8_t icon;
    bool primary;
};

class SendingButtons : public ::testing::TestWithParam<SendingButtonCase> {};

// One body for the four sending builders: they may differ in icon and primary style, but share
// key, label, minimum size and binding.
TEST_P(SendingButtons, AreBoundCommandsThatPostTheirMessageAtEveryPress) {
    const SendingButtonCase& c = GetParam();
    Channel channel;
    BoxedWidget widget = c.make(*channel.tx, msg::RetryJob{"Studio_printer-42"});
    Button& button = as_button(widget);

    EXPECT_EQ(button.id(), "pagewell.test.key");
    EXPECT_EQ(button.label(), "Press me");
    EXPECT_EQ(button.min_height, 44.0);
    EXPECT_EQ(button.min_width, 0.0);
    EXPECT_EQ(button.icon, c.icon);
    EXPECT_EQ(button.primary, c.primary);
    // The resource id is the button's key behind the "vask.control:" prefix, so changing a key
    // also changes the resource that the action is bound to.
    ASSERT_TRUE(button.binding().has_value());
    EXPECT_EQ(button.binding()->resource_id, "vask.control:pagewell.test.key");
    EXPECT_EQ(button.binding()->action_name, "invoke");
    EXPECT_EQ(button.binding()->action.execution_kind, ExecutionKind::Command);

    // The second press matters: a callback that moved its message into the channel would pass the
    // first round and post an emptied job id in the second.
    for (int press = 0; press < 2; ++press) {
        std::vector<SurfaceMessage> sent = press_and_drain(button, *channel.rx);
        ASSERT_EQ(sent.size(), 1u) << "press " << press;
        EXPECT_EQ(sent[0], SurfaceMessage(msg::RetryJob{"Studio_printer-42"}));
    }
}

TEST_P(SendingButtons, PressAfterTheSurfaceHasGoneDoesNothing) {
    const SendingButtonCase& c = GetParam();
    Channel channel;
    BoxedWidget widget = c.make(*channel.tx, msg::Refresh{});
    // The receiver goes first and then the sender, while the button lives on. Its callback must
    // therefore cope with a closed channel and must not refer back to the test's own sender; the
    // press still counts as handled.
    channel.rx.reset();
    channel.tx.reset();
    EXPECT_TRUE(as_button(widget).press());
}

// The builders without an icon parameter are expected to leave the icon at 0. The other two get
// different numbers, 38 and 76, so a builder that ignored its argument would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Builders, SendingButtons,
    ::testing::Values(
        SendingButtonCase{"action",
                          [](const MessageSender& tx, SurfaceMessage m) {
                              return action_button("pagewell.test.key", "Press me", tx, std::move(m));
                          },
                          0, false},
        SendingButtonCase{"icon",
                          [](const MessageSender& tx, SurfaceMessage m) {
                              return icon_button("pagewell.test.key", "Press me", 38, tx, std::move(m));
                          },
                          38, false},
        SendingButtonCase{"primary",
                          [](const MessageSender& tx, SurfaceMessage m) {
                              return primary_button("pagewell.test.key", "Press me", tx, std::move(m));
                          },
                          0, true},
        SendingButtonCase{"primary_icon",
                          [](const MessageSender& tx, SurfaceMessage m) {
                              return primary_icon_button("pagewell.test.key", "Press me", 76, tx, std::move(m));
                          },
                          76, true}),
    pagewell::testing::CaseName{});

// The builder takes no sender, so a press is accepted but posts nothing. Its binding is of kind
// View, where the sending builders above give Command.
TEST(InertButton, IsAViewControlThatSendsNothing) {
    Channel channel;
    BoxedWidget widget = inert_button("pagewell.add", "Add printer");
    Button& button = as_button(widget);
    EXPECT_EQ(button.min_height, 44.0);
    ASSERT_TRUE(button.binding().has_value());
    EXPECT_EQ(button.binding()->resource_id, "vask.control:pagewell.add");
    EXPECT_EQ(button.binding()->action.execution_kind, ExecutionKind::View);
    EXPECT_TRUE(button.press());
    EXPECT_TRUE(drain(*channel.rx).empty());
}

// Tests the callback without a button around it. The message holds strings, so a callback that
// gave its copy away on the first call would send an empty notice on the second.
TEST(ButtonCallbacks, SendButtonMessageSendsAFreshCopyEachCall) {
    Channel channel;
    const std::function<void()> press =
        send_button_message(*channel.tx, msg::OperationFinished{model::Notice{"Done", "It printed.", true}});
    press();
    press();
    const std::vector<SurfaceMessage> sent = drain(*channel.rx);
    ASSERT_EQ(sent.size(), 2u);
    for (const SurfaceMessage& message : sent) {
        EXPECT_EQ(message, SurfaceMessage(msg::OperationFinished{model::Notice{"Done", "It printed.", true}}));
    }
}

// Here the message is made at the time of the call, from the name handed to the callback, rather
// than stored beforehand as for the buttons.
TEST(ButtonCallbacks, SendSelectedPrinterPostsTheChosenQueue) {
    Channel channel;
    const auto on_change = send_selected_printer(*channel.tx);
    on_change("Front_desk");
    const std::vector<SurfaceMessage> sent = drain(*channel.rx);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], SurfaceMessage(msg::SelectPrinter{"Front_desk"}));

    channel.rx.reset();
    on_change("Studio_printer");  // the surface has gone: nothing to do, nothing fails
}

// The returned number is the cell's version after the write, not the stored index. Starting from
// index 1, publish(2) stores 2 and returns version 1; publish(0) then stores 0 and returns version
// 2.
TEST(ButtonCallbacks, PublishSegmentIndexStoresTheIndexInItsCell) {
    vask_ui::widget::LocalState<std::uint64_t> cell(1);
    const auto publish = publish_segment_index(cell);
    const std::optional<std::uint64_t> version = publish(2);
    EXPECT_EQ(version, std::optional<std::uint64_t>(1));
    EXPECT_EQ(cell.get(), 2u);
    EXPECT_EQ(publish(0), std::optional<std::uint64_t>(2));
    EXPECT_EQ(cell.get(), 0u);
}

// ---- Texts and layout ----------------------------------------------------------------------

TEST(TextStyles, CarryTheirSizeAndStyle) {
    struct Case {
        BoxedWidget widget;
        float size;
        bool secondary;
        std::uint8_t weight;
    };
    // Body and secondary text have fixed sizes, 14 and 13, while a heading takes its size from the
    // caller. Only the heading has a weight other than 0.
    Case cases[] = {{body_text("Body"), 14.0f, false, 0},
                    {secondary_text("Secondary"), 13.0f, true, 0},
                    {heading_text("Heading", 21.0f), 21.0f, false, 2}};
    for (const Case& c : cases) {
        const auto* text = dynamic_cast<const Text*>(c.widget.get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->size(), c.size) << text->content();
        EXPECT_EQ(text->secondary(), c.secondary) << text->content();
        EXPECT_EQ(text->weight(), c.weight) << text->content();
    }
}

TEST(Gap, IsAnEmptyBoxOfTheGivenHeight) {
    BoxedWidget widget = gap(14.0f);
    const auto* box = dynamic_cast<const Container*>(widget.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height, std::optional<float>(14.0f));
    EXPECT_TRUE(box->children().empty());
}

// The order of the three children is what centres the page: a spacer on either side of a container
// that carries the width cap.
TEST(PageFrame, CentresTheCappedChildBetweenTwoSpacers) {
    BoxedWidget frame = page_frame(body_text("content"), page_width_narrow);
    const auto* row = dynamic_cast<const Row*>(frame.get());
    ASSERT_NE(row, nullptr);
    const auto children = row->children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_NE(dynamic_cast<const Spacer*>(children[0]), nullptr);
    EXPECT_NE(dynamic_cast<const Spacer*>(children[2]), nullptr);
    const auto* content = dynamic_cast<const Container*>(children[1]);
    ASSERT_NE(content, nullptr);
    // The cap is a maximum, not a fixed width, so the content can still shrink in a narrower
    // window.
    EXPECT_EQ(content->max_width, std::optional<float>(920.0f));
    EXPECT_EQ(texts_of(*content), std::vector<std::string>{"content"});
    EXPECT_EQ(page_width_wide, 1120.0f);
}

// Checks by real layout what the test above reads from the fields. The window is wider than the
// cap: at the full 920, 360 of the 1280 units are left over, so the content would run from 180 to
// 1100.
TEST(PageFrame, LayoutKeepsTheContentWithinItsCapAndCentred) {
    BoxedWidget frame = page_frame(body_text("content"), page_width_narrow);
    const vask_ui::widget::LayoutContext context{nullptr, vask_ui::Size{1280.0, 800.0}};
    frame->apply_layout(vask_ui::Rect{0, 0, 1280, 800}, context);
    const vask_ui::Rect placed = frame->children()[1]->get_rect();
    // The small allowance is for floating-point rounding. The next check compares the left margin
    // with the right one, so it also holds for content narrower than the cap, and lets them differ
    // by one unit.
    EXPECT_LE(placed.width(), 920.0 + 1e-9);
    EXPECT_NEAR(placed.x0, 1280.0 - placed.x1, 1.0);
}

// Label and value are joined into one caption, and the label alone names the bar for "Black
// level". The three children are the caption, a gap 6 high and the bar.
TEST(SupplyRow, ShowsTheValueOverALabelledBar) {
    BoxedWidget widget = supply_row("Black", "72% remaining", 0.72);
    const auto* column = dynamic_cast<const Column*>(widget.get());
    ASSERT_NE(column, nullptr);
    const auto children = column->children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(dynamic_cast<const Text&>(*children[0]).content(), "Black: 72% remaining");
    EXPECT_EQ(dynamic_cast<const Container&>(*children[1]).height, std::optional<float>(6.0f));
    const auto& bar = dynamic_cast<const ProgressBar&>(*children[2]);
    EXPECT_DOUBLE_EQ(bar.fraction(), 0.72);
    EXPECT_EQ(bar.label(), std::optional<std::string>("Black level"));
}

// ---- Headers -------------------------------------------------------------------------------

TEST(PageHeader, BackButtonGapTitleSubtitle) {
    Channel channel;
    BoxedWidget header = page_header("Print queue", "Every document, in one place", *channel.tx);
    const auto children = header->children();
    ASSERT_EQ(children.size(), 4u);
    const auto* back = dynamic_cast<const Button*>(children[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id(), "pagewell.back");
    EXPECT_EQ(back->label(), "Pagewell");
    EXPECT_EQ(back->icon, 38);
    EXPECT_EQ(dynamic_cast<const Container&>(*children[1]).height, std::optional<float>(14.0f));
    const auto& title = dynamic_cast<const Text&>(*children[2]);
    EXPECT_EQ(title.content(), "Print queue");
    EXPECT_EQ(title.size(), 28.0f);
    EXPECT_EQ(title.weight(), 2);
    const auto& subtitle = dynamic_cast<const Text&>(*children[3]);
    EXPECT_EQ(subtitle.content(), "Every document, in one place");
    EXPECT_TRUE(subtitle.secondary());

    // The children above were reached through const pointers, so the button to press is fetched
    // again with buttons_of. Going back means asking for the dashboard, whichever page the header
    // stands on.
    EXPECT_EQ(press_and_drain(*buttons_of(*header).at(0), *channel.rx),
              std::vector<SurfaceMessage>{msg::ShowDashboard{}});
}

// The header is built without a sender, so it can stand on a screen that has nothing to offer yet.
// The dashboard's tests find the same two keys and labels on buttons that do post messages.
TEST(AppHeader, HoldsTheNameAndTwoInertButtons) {
    BoxedWidget header = app_header("Checking printers and documents");
    EXPECT_EQ(texts_of(*header), (std::vector<std::string>{"Pagewell", "Checking printers and documents"}));
    const auto buttons = buttons_of(*header);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->id(), "pagewell.add");
    EXPECT_EQ(buttons[0]->label(), "Add printer");
    EXPECT_EQ(buttons[1]->id(), "pagewell.print");
    EXPECT_EQ(buttons[1]->label(), "Print a document");
    const auto children = header->children();
    ASSERT_EQ(children.size(), 2u);
    // The name's block asks for at least 220 and takes up the free width through expand, while the
    // buttons' block keeps to a fixed 300.
    EXPECT_EQ(dynamic_cast<const Container&>(*children[0]).min_width, std::optional<float>(220.0f));
    EXPECT_EQ(dynamic_cast<const Container&>(*children[0]).expand, 1);
    EXPECT_EQ(dynamic_cast<const Container&>(*children[1]).width, std::optional<float>(300.0f));
}

// ---- Banners -------------------------------------------------------------------------------

TEST(BannerView, SuccessOrErrorByTheNoticeAndDismissible) {
    // The success flag picks the kind of banner and nothing else: title, message and the way to
    // dismiss it are the same for both.
    for (const bool success : {true, false}) {
        BoxedWidget widget = banner_view(model::Notice{"Title", "Body text", success});
        const auto* banner = dynamic_cast<const Banner*>(widget.get());
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->kind(), success ? vask_ui::widget::banner::kSuccess : vask_ui::widget::banner::kError);
        EXPECT_EQ(banner->title(), "Title");
        EXPECT_EQ(banner->message(), std::optional<std::string>("Body text"));
        EXPECT_TRUE(banner->dismissible());
    }
}

// No areas gives no widget at all rather than an empty card, so the caller has nothing to place
// and no gap to add.
TEST(ServiceProblemBanner, NothingAtAllForNoAreas) {
    Channel channel;
    EXPECT_FALSE(service_problem_banner({}, *channel.tx).has_value());
}

// A title of its own needs exactly one area with a known name. Several areas, or a single unknown
// one such as "lamps", get the general title, while the body still names them.
TEST(ServiceProblemBanner, TitleAndBodyByTheAreas) {
    struct Case {
        std::vector<std::string> areas;
        std::string title;
        // The words that fill the gap in the body's sentence: the areas in the order given, joined
        // by " or " without commas.
        std::string hole;
    };
    const std::vector<Case> cases = {
        {{"printers"}, "Printers couldn't be checked", "printers"},
        {{"documents"}, "Print jobs couldn't be checked", "documents"},
        {{"scanners"}, "Scanners couldn't be checked", "scanners"},
        {{"lamps"}, "Some device information couldn't be checked", "lamps"},
        {{"printers", "scanners"}, "Some device information couldn't be checked", "printers or scanners"},
        {{"printers", "documents", "scanners"},
         "Some device information couldn't be checked",
         "printers or documents or scanners"},
    };
    Channel channel;
    for (const Case& c : cases) {
        std::optional<BoxedWidget> banner = service_problem_banner(c.areas, *channel.tx);
        ASSERT_TRUE(banner.has_value()) << c.hole;
        // Despite the function's name the widget is a Card, not a Banner. The dashboard's tests
        // count on this when they look for Banner widgets and expect only the notice.
        ASSERT_NE(dynamic_cast<const vask_ui::widget::card::Card*>(banner->get()), nullptr);
        EXPECT_TRUE(has_text(**banner, c.title)) << c.hole;
        EXPECT_TRUE(has_text(**banner, "Pagewell couldn't get " + c.hole +
                                           " right now. Your saved devices and documents have not been removed."))
            << c.hole;

        const auto buttons = buttons_of(**banner);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->id(), "pagewell.service.retry");
        EXPECT_EQ(buttons[0]->label(), "Try again");
        EXPECT_EQ(buttons[0]->icon, 76);
        // The retry button asks for a refresh of everything, not just of the areas that failed.
        EXPECT_EQ(press_and_drain(*buttons[0], *channel.rx), std::vector<SurfaceMessage>{msg::Refresh{}});
    }
}

// ---- Labels --------------------------------------------------------------------------------

TEST(FailedAreas, OnlyTheFailedPartsThatWereAskedForInFixedOrder) {
    // The error texts "a", "b" and "c" must not turn up in the results: an area's name comes from
    // which part failed, not from its error.
    const model::DeviceSnapshot all_failed{std::unexpected("a"), std::unexpected("b"), std::unexpected("c")};
    const model::DeviceSnapshot jobs_only{std::vector<model::PrintQueue>{}, std::unexpected("b"),
                                          std::vector<model::ScannerDevice>{}};
    struct Case {
        // The cases only point at the two snapshots above, which must therefore outlive the table.
        const model::DeviceSnapshot* snapshot;
        bool printers, documents, scanners;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {&all_failed, false, true, false, {"documents"}},
        {&all_failed, false, false, false, {}},
        {&all_failed, true, true, true, {"printers", "documents", "scanners"}},
        {&all_failed, true, false, true, {"printers", "scanners"}},
        {&jobs_only, true, false, true, {}},
        {&jobs_only, true, true, true, {"documents"}},
    };
    // An area is listed only if its part failed and its flag is set. With jobs_only, asking for
    // printers and scanners gives an empty list although the jobs failed.
    for (const Case& c : cases) {
        EXPECT_EQ(failed_areas(*c.snapshot, c.printers, c.documents, c.scanners), c.expected)
            << c.printers << c.documents << c.scanners;
    }
}

// The accepting flag changes the label in the Ready state alone. A paused printer that refuses
// documents still reads "Paused", and an unreachable one keeps its own sentence.
TEST(PrinterStatusLabel, ByStateAndAcceptingInStateReadyOnly) {
    using hostops::printing::QueueState;
    struct Case {
        QueueState state;
        bool accepting;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {QueueState::Ready, true, "Ready"},
        {QueueState::Ready, false, "Not accepting new documents"},
        {QueueState::Printing, true, "Printing"},
        {QueueState::Printing, false, "Printing"},
        {QueueState::Paused, true, "Paused"},
        {QueueState::Paused, false, "Paused"},
        {QueueState::Unreachable, true, "Cannot reach this printer"},
        {QueueState::Unreachable, false, "Cannot reach this printer"},
    };
    for (const Case& c : cases) {
        model::PrintQueue queue;
        queue.state = c.state;
        queue.accepting = c.accepting;
        EXPECT_EQ(printer_status_label(queue), c.expected) << static_cast<int>(c.state) << c.accepting;
    }
}

// Underscores, dashes and white space all count as separators. A run of them becomes one space and
// those at either end are dropped: "Front__desk-printer" gives "Front desk printer", "_Office-"
// gives "Office", and a name of separators alone gives an empty string. Upper and lower case are
// kept.
TEST(DisplayName, SeparatorsBecomeSingleSpaces) {
    struct Case {
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Studio_printer", "Studio printer"},
        {"Front__desk-printer", "Front desk printer"},
        {"_Office-", "Office"},
        {"  Lab \t printer ", "Lab printer"},
        {"_", ""},
        {"-_ -", ""},
        {"", ""},
        {"Caf\u00e9\u00a0Bar\u2003Two", "Caf\u00e9 Bar Two"},  // no-break and em spaces are white space
        {"MixedCase_Name", "MixedCase Name"},
        {"bad\xff_byte", "bad\uFFFD byte"},  // a stray byte is no separator: it shows as U+FFFD
    };
    for (const Case& c : cases) EXPECT_EQ(display_name(c.name), c.expected) << c.name;
}

// A title that is present wins as it stands, even when it is empty or has spaces and separators in
// it; display_name's rules do not apply here. Without a title the number is whatever follows the
// last dash: "Front-desk-printer-9" gives 9, "17" has no dash and is used whole, and an id ending
// in a dash leaves nothing after "Document ".
TEST(JobTitle, TitleOrDocumentAndTheNumberAfterTheLastDash) {
    struct Case {
        std::string id;
        std::optional<std::string> title;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Studio_printer-42", std::nullopt, "Document 42"},
        {"Studio_printer-42", "Quarterly report.pdf", "Quarterly report.pdf"},
        {"17", std::nullopt, "Document 17"},
        {"Front-desk-printer-9", std::nullopt, "Document 9"},
        {"Studio_printer-", std::nullopt, "Document "},
        {"Studio_printer-42", "", ""},
        {"Studio_printer-42", "  odd_title-1 ", "  odd_title-1 "},
    };
    for (const Case& c : cases) {
        model::PrintJob job;
        job.id = c.id;
        job.title = c.title;
        EXPECT_EQ(job_title(job), c.expected) << c.id;
    }
}

// ---- Text from outside ----------------------------------------------------------------------

struct HiddenCase {
    const char* name;
    std::string raw;        // a queue name, job title or file name as the back end gives it
    std::string printable;  // as job titles and notices show it
    std::string display;    // as display_name shows it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HiddenCase. It prints the case's name and keeps the raw control characters and broken bytes out
// of the test output.
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenControls : public ::testing::TestWithParam<HiddenCase> {};

// Checks the two text functions first and then two users of printable_text, the job title and the
// banner. Callers hand over raw text; the cleaning happens inside job_title and banner_view.
TEST_P(HiddenControls, BecomeReplacementCharactersInLabelsAndNotices) {
    const HiddenCase& c = GetParam();
    EXPECT_EQ(printable_text(c.raw), c.printable);
    EXPECT_EQ(display_name(c.raw), c.display);
    // Comparing with the expected text is not enough on its own, since a mistake in the table
    // could repeat one in the code. The result must be valid UTF-8 even where the input is not.
    EXPECT_TRUE(valid_utf8(printable_text(c.raw)));
    EXPECT_TRUE(valid_utf8(display_name(c.raw)));
    model::PrintJob job;
    job.id = "Studio_printer-7";
    job.title = c.raw;
    EXPECT_EQ(job_title(job), c.printable);
    // Title and body are both given raw, so a banner that cleaned only one of them would fail
    // below.
    BoxedWidget widget = banner_view(model::Notice{c.raw, "Saved " + c.raw, true});
    const auto* banner = dynamic_cast<const Banner*>(widget.get());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->title(), c.printable);
    EXPECT_EQ(banner->message(), std::optional<std::string>("Saved " + c.printable));
}

using namespace std::string_literals;
// A std::string rather than a plain literal, so that the expected texts can be joined with +.
const std::string fffd = "\uFFFD";

// Each control character and each byte of a broken sequence gives its own U+FFFD: the overlong
// pair C0 AF gives two, the surrogate ED A0 80 three. The display column differs only at
// separators: tab, newline and U+0085 are controls in a title but spaces in a name, and the
// underscore becomes a space. The s suffix keeps the text after the embedded NUL. Literals are
// split after a hex escape where the next letter, such as b, would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, HiddenControls,
    ::testing::Values(
        HiddenCase{"EscapeNulOverrideAndNewline", "Report\x1b[31m\0\u202Eevil\nend"s,
                   "Report" + fffd + "[31m" + fffd + fffd + "evil" + fffd + "end",
                   "Report" + fffd + "[31m" + fffd + fffd + "evil end"},
        HiddenCase{"TabIsAControlButAlsoASeparator", "Lab\tprinter", "Lab" + fffd + "printer", "Lab printer"},
        HiddenCase{"DeleteAndC1Controls", "a\x7f" "b\u0080c\u009f", "a" + fffd + "b" + fffd + "c" + fffd,
                   "a" + fffd + "b" + fffd + "c" + fffd},
        HiddenCase{"NextLineIsWhiteSpaceToo", "next\u0085line", "next" + fffd + "line", "next line"},
        HiddenCase{"EmbeddingsAndOverrides", "\u202Aa\u202Bb\u202Cc\u202Dd",
                   fffd + "a" + fffd + "b" + fffd + "c" + fffd + "d", fffd + "a" + fffd + "b" + fffd + "c" + fffd + "d"},
        HiddenCase{"Isolates", "\u2066x\u2067y\u2068z\u2069", fffd + "x" + fffd + "y" + fffd + "z" + fffd,
                   fffd + "x" + fffd + "y" + fffd + "z" + fffd},
        HiddenCase{"DirectionMarksStay", "left\u200Eright\u200F\u061C", "left\u200Eright\u200F\u061C",
                   "left\u200Eright\u200F\u061C"},
        HiddenCase{"StrayByte", "bad\xff", "bad" + fffd, "bad" + fffd},
        HiddenCase{"ContinuationAloneOverlongAndSurrogate", "a\x80" "b\xC0\xAF" "c\xED\xA0\x80",
                   "a" + fffd + "b" + fffd + fffd + "c" + fffd + fffd + fffd,
                   "a" + fffd + "b" + fffd + fffd + "c" + fffd + fffd + fffd},
        HiddenCase{"SequenceCutShort", "Caf\xC3_\xE2\x82", "Caf" + fffd + "_" + fffd + fffd,
                   "Caf" + fffd + " " + fffd + fffd},
        HiddenCase{"WrittenOutReplacementStays", "x\uFFFDy", "x" + fffd + "y", "x" + fffd + "y"},
        HiddenCase{"PlainTitle", "Quarterly report.pdf", "Quarterly report.pdf", "Quarterly report.pdf"}),
    pagewell::testing::CaseName{});

// The number taken from the id is outside text too, so the fallback title is cleaned just like a
// real one.
TEST(JobTitle, AnUntitledJobsNumberShowsNoControls) {
    model::PrintJob job;
    // The literal is split because "\x1b2" would be read as one longer hex escape. The id holds 4,
    // the escape character and 2.
    job.id = "Studio_printer-4\x1b" "2";
    EXPECT_EQ(job_title(job), "Document 4" + fffd + "2");
}

}  // namespace
}  // namespace pagewell::screens
