/*
 * Builds the print screen from hand-made printer data, searches the resulting widget tree, and
 * compares labels, ids, values and posted messages with what is expected. The fixture fills a
 * snapshot, and build hands it to print_document_view with two shared cells and the sending end of
 * a channel. Pressing a button or choosing a printer puts a message on that channel, which the
 * test drains at the receiving end. Two plain tests call document_name and printer_option
 * directly, without a screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/print_parts.hpp"
#include "screens/print_view.hpp"
#include "screens_tree.hpp"
#include "vask_ui/widget/dropdown.hpp"
#include "vask_ui/widget/image.hpp"
#include "vask_ui/widget/number_input.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/toggle.hpp"

namespace pagewell::screens {
namespace {

using namespace testing;
using model::SurfaceMessage;
using vask_ui::widget::BoxedWidget;
using vask_ui::widget::dropdown::Dropdown;
using vask_ui::widget::image::Image;
using vask_ui::widget::number_input::NumberInput;
using vask_ui::widget::progress_bar::ProgressBar;
using vask_ui::widget::toggle::Toggle;
namespace msg = model::msg;
namespace hp = hostops::printing;
using Queues = std::expected<std::vector<hp::PrintQueue>, std::string>;

hp::PrintQueue make_queue(std::string name, hp::QueueState state = hp::QueueState::Ready) {
    hp::PrintQueue queue;
    queue.name = std::move(name);
    queue.state = state;
    return queue;
}

// The screen's own controls, leaving out the header's way back.
std::vector<std::string> footer_labels(Widget& screen) {
    // Labels keep the order in which buttons_of finds them, so comparing with {"Cancel", "Print"}
    // checks the order as well as the presence.
    std::vector<std::string> labels;
    for (Button* button : buttons_of(screen)) {
        if (button->id() != "pagewell.back") labels.push_back(button->label());
    }
    return labels;
}

// The surface's fields that the print screen reads, as a fresh surface holds them.
struct SurfaceFields {
    // The channel has to stay first: members are initialized in declaration order, and the two
    // references below dereference its tx and rx.
    Channel channel;
    vask_ui::channel::Sender<SurfaceMessage>& message_tx = *channel.tx;
    MessageReceiver& message_rx = *channel.rx;
    std::optional<model::DeviceSnapshot> snapshot;
    vask_ui::widget::LocalState<double> copies{1.0};
    vask_ui::widget::LocalState<bool> two_sided{false};
};

class PrintScreen : public ::testing::Test {
protected:
    PrintScreen() {
        // Must be filled before the first build, which dereferences the snapshot without a check.
        // Jobs and scanners are present but empty, which is a successful answer and not a failure.
        surface.snapshot = model::DeviceSnapshot{queues, std::vector<hp::PrintJob>{}, std::vector<hp::ScannerDevice>{}};
    }
    // The queue list is read from the snapshot at the time of the call, so a test that changes the
    // snapshot sees the change in its next build.
    BoxedWidget build(std::optional<std::string> chosen = std::nullopt,
                      model::PrintPreview preview = model::PreviewLoading{},
                      std::filesystem::path document = "/home/ada/Letters/Invoice 12.pdf") {
        return print_document_view(surface.snapshot->queues, document, preview, chosen, surface.copies,
                                   surface.two_sided, surface.snapshot, surface.message_tx);
    }
    // The size check does not stop the test, so at(0) matters: with no dropdown it throws, and
    // GoogleTest reports a failure, where [0] would read past the end. The reference points into
    // the screen and lasts only as long as the screen does.
    Dropdown& dropdown_of(Widget& screen) {
        std::vector<Dropdown*> found;
        collect_mut(screen, found);
        EXPECT_EQ(found.size(), 1u);
        return *found.at(0);
    }

    Queues queues = std::vector<hp::PrintQueue>{make_queue("Studio_printer"),
                                                make_queue("Office-laser", hp::QueueState::Paused)};
    SurfaceFields surface;
};

TEST_F(PrintScreen, PrintIsOfferedOnlyWithAChosenPrinter) {
    struct Case {
        std::optional<std::string> chosen;
        std::vector<std::string> footer;
        std::string value;
    };
    // The footer depends on whether a name was chosen, not on whether it is still listed.
    // Gone_printer matches neither queue, yet Print stays and the dropdown goes on showing the
    // name.
    const std::vector<Case> cases = {
        {std::nullopt, {"Cancel"}, ""},
        {"Studio_printer", {"Cancel", "Print"}, "Studio_printer"},
        {"Gone_printer", {"Cancel", "Print"}, "Gone_printer"},  // no longer in the list
    };
    for (const Case& c : cases) {
        BoxedWidget screen = build(c.chosen);
        EXPECT_EQ(footer_labels(*screen), c.footer) << c.value;
        EXPECT_EQ(dropdown_of(*screen).value(), c.value);
    }
}

TEST_F(PrintScreen, EveryControlPostsItsMessage) {
    BoxedWidget screen = build("Studio_printer");
    struct Case {
        std::string key;
        std::string label;
        SurfaceMessage message;
    };
    const std::vector<Case> cases = {
        {"pagewell.back", "Pagewell", msg::ShowDashboard{}},
        {"pagewell.print.cancel", "Cancel", msg::CancelPrint{}},
        {"pagewell.print.submit", "Print", msg::SubmitPrint{}},
    };
    for (const Case& c : cases) {
        Button* button = button_labelled(*screen, c.label);
        ASSERT_NE(button, nullptr) << c.label;
        EXPECT_EQ(button->id(), c.key);
        // Comparing with a list of exactly one message also catches a press that posts nothing or
        // posts twice.
        EXPECT_EQ(press_and_drain(*button, surface.message_rx), std::vector<SurfaceMessage>{c.message}) << c.label;
    }
}

TEST_F(PrintScreen, ChoosingAPrinterSendsItsQueueName) {
    BoxedWidget screen = build();
    Dropdown& dropdown = dropdown_of(*screen);
    EXPECT_EQ(dropdown.widget_id(), "pagewell.print.printer");
    EXPECT_EQ(dropdown.label(), "Printer");
    // Empties the channel, so that the comparison below sees just what the choice itself posts.
    drain(surface.message_rx);
    // Index 1 is the second queue, which is paused and can be chosen all the same. The message
    // carries its raw name. Index 2 is past the two queues, so choose refuses it.
    ASSERT_TRUE(dropdown.choose(1));
    EXPECT_EQ(drain(surface.message_rx), std::vector<SurfaceMessage>{msg::SelectPrinter{"Office-laser"}});
    EXPECT_FALSE(dropdown.choose(2));
}

TEST_F(PrintScreen, OnlyAPrintersFailureShowsTheServiceProblem) {
    struct Case {
        std::string name;
        bool queues_ok, jobs_ok, scanners_ok;
        bool banner;
    };
    const std::vector<Case> cases = {
        {"all lists", true, true, true, false},
        {"printers failed", false, true, true, true},
        {"jobs failed", true, false, true, false},
        {"scanners failed", true, true, false, false},
        {"all failed", false, false, false, true},
    };
    // The cases share one snapshot, so each round sets all three lists again. Without the else
    // branches, "jobs failed" would still carry the printers' error from the case before it.
    for (const Case& c : cases) {
        if (!c.queues_ok) surface.snapshot->queues = std::unexpected(std::string("x"));
        else surface.snapshot->queues = queues;
        if (!c.jobs_ok) surface.snapshot->jobs = std::unexpected(std::string("x"));
        else surface.snapshot->jobs = std::vector<hp::PrintJob>{};
        if (!c.scanners_ok) surface.snapshot->scanners = std::unexpected(std::string("x"));
        else surface.snapshot->scanners = std::vector<hp::ScannerDevice>{};
        BoxedWidget screen = build();
        EXPECT_EQ(cards_titled(*screen, "Printers couldn't be checked").size(), c.banner ? 1u : 0u) << c.name;
        Button* retry = button_labelled(*screen, "Try again");
        EXPECT_EQ(retry != nullptr, c.banner) << c.name;
        if (retry) {
            EXPECT_EQ(press_and_drain(*retry, surface.message_rx), std::vector<SurfaceMessage>{msg::Refresh{}});
        }
        // A failed list offers no printer at all.
        EXPECT_EQ(dropdown_of(*screen).choose(0), c.queues_ok) << c.name;
    }
}

TEST_F(PrintScreen, PreviewBoxFollowsThePreviewState) {
    // Two by three pixels at four bytes each, 24 bytes, to agree with the width and height passed
    // below.
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(2 * 3 * 4, 200));
    {
        BoxedWidget screen = build(std::nullopt, model::PreviewReady{pixels, 2, 3});
        const auto images = find_all<Image>(*screen);
        ASSERT_EQ(images.size(), 1u);
        // Compares the pointers, so the image has to hold this very buffer; an equal copy would
        // fail.
        EXPECT_EQ(images[0]->pixels, pixels);
        EXPECT_EQ(images[0]->width, 2u);
        EXPECT_EQ(images[0]->height, 3u);
        EXPECT_EQ(images[0]->mode, 2);
        EXPECT_EQ(images[0]->description, "Preview of Invoice 12.pdf");
        EXPECT_FALSE(has_text(*screen, "Preview unavailable"));
    }
    {
        BoxedWidget screen = build(std::nullopt, model::PreviewLoading{});
        EXPECT_TRUE(find_all<Image>(*screen).empty());
        const auto bars = find_all<ProgressBar>(*screen);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_TRUE(bars[0]->animated());
        EXPECT_EQ(bars[0]->label(), "Preparing document preview");
    }
    {
        BoxedWidget screen = build(std::nullopt, model::PreviewUnavailable{});
        EXPECT_TRUE(find_all<Image>(*screen).empty());
        EXPECT_TRUE(find_all<ProgressBar>(*screen).empty());
        EXPECT_TRUE(has_text(*screen, "Preview unavailable"));
        EXPECT_TRUE(has_text(*screen, "The original document is unchanged."));
    }
    for (model::PrintPreview state : std::vector<model::PrintPreview>{
             model::PreviewLoading{}, model::PreviewUnavailable{}, model::PreviewReady{pixels, 2, 3}}) {
        BoxedWidget screen = build(std::nullopt, state);
        EXPECT_EQ(cards_titled(*screen, "Invoice 12.pdf").size(), 1u);
        EXPECT_TRUE(has_text(*screen, "Ready to print"));
        EXPECT_TRUE(has_text(*screen, "The printer will render this document"));
    }
}

TEST(DocumentName, IsTheFileNameWhenItCanBeShown) {
    struct Case {
        std::filesystem::path path;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"/home/ada/Invoice 12.pdf", "Invoice 12.pdf"},
        {"Résumé.txt", "Résumé.txt"},
        {"/home/ada/\xff\xfe.pdf", "Selected document"},
        {"/tmp/\xc0\xaf.png", "Selected document"},      // overlong "/"
        {"/tmp/\xed\xa0\x80.png", "Selected document"},  // a surrogate
        {"/tmp/cut\xe2\x82", "Selected document"},       // cut short
        {"/", "Selected document"},
        {"", "Selected document"},
        {"/tmp/bill\x1b[2J\u202Efdp.exe", "bill\uFFFD[2J\uFFFDfdp.exe"},  // controls are not shown
        {"/tmp/two\nlines.pdf", "two\uFFFDlines.pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(document_name(c.path), c.name) << c.path;
}

TEST_F(PrintScreen, AnUnreadableNameStandsInEverywhere) {
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(4, 0));
    BoxedWidget screen = build(std::nullopt, model::PreviewReady{pixels, 1, 1}, "/home/ada/\xff.pdf");
    EXPECT_EQ(cards_titled(*screen, "Selected document").size(), 1u);
    EXPECT_EQ(find_all<Image>(*screen).at(0)->description, "Preview of Selected document");
}

TEST(PrinterOption, KeepsTheQueueOrderAndItsNames) {
    // The first two names differ just in "_" and "-", and both are shown as "Studio printer". The
    // state in the label tells them apart here, while the value keeps the raw name, so a choice
    // still identifies one queue.
    const std::vector<hp::PrintQueue> queues = {make_queue("Studio_printer"),
                                                make_queue("Studio-printer", hp::QueueState::Paused),
                                                make_queue("Annex")};
    const auto options = printer_option(queues);
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].label, "Studio printer (Ready)");
    EXPECT_EQ(options[0].value, "Studio_printer");
    EXPECT_EQ(options[1].label, "Studio printer (Paused)");
    EXPECT_EQ(options[1].value, "Studio-printer");
    EXPECT_EQ(options[2].value, "Annex");
    EXPECT_TRUE(printer_option({}).empty());
}

TEST_F(PrintScreen, CopiesAndTwoSidedShareTheSurfacesCells) {
    surface.copies.publish(3.0);
    surface.two_sided.publish(true);
    BoxedWidget screen = build();
    std::vector<NumberInput*> inputs;
    collect_mut(*screen, inputs);
    ASSERT_EQ(inputs.size(), 1u);
    NumberInput& copies = *inputs[0];
    // The 3.0 was published into the cell, not set on the input, so the input is synced before its
    // value is read.
    copies.sync();
    EXPECT_EQ(copies.value(), 3.0);
    EXPECT_EQ(copies.widget_id(), "pagewell.print.copies");
    EXPECT_EQ(copies.label(), "Number of copies");
    struct Case {
        double set;
        double kept;
    };
    // Reads the cell and not the widget, which shows that the two are joined and that the number
    // is held to 1 through 99: -5 becomes 1, 150 becomes 99, and 42 passes unchanged.
    for (const Case& c : std::vector<Case>{{0.0, 1.0}, {-5.0, 1.0}, {150.0, 99.0}, {42.0, 42.0}, {99.0, 99.0}}) {
        copies.set_value(c.set);
        EXPECT_EQ(surface.copies.get(), c.kept) << c.set;
    }
    const auto toggles = find_all<Toggle>(*screen);
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_TRUE(toggles[0]->on());
    EXPECT_TRUE(has_text(*screen, "Print on both sides"));
    EXPECT_TRUE(has_text(*screen, "Copies"));
}

}  // namespace
}  // namespace pagewell::screens
