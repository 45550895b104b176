/*
 * Builds the surface for each preview scene and reads the resulting widget tree as a person would,
 * through its texts, cards, buttons and pictures. The helpers walk the tree and return plain
 * strings, which the tests compare with tables of expected content. The last tests cover what the
 * scenes have in common: two builds look the same, and the surface behind a preview stays at its
 * start values even when its buttons are pressed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dispatch_fixture.hpp"
#include "scenes/preview_scene.hpp"
#include "screens_tree.hpp"
#include "surface/card/dashboard_card.hpp"
#include "surface/pagewell.hpp"
#include "vask_ui/widget/image.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/testing/recording_painter.hpp"
#include "vask_ui/widget/toggle.hpp"

namespace pagewell::surface {
namespace {

using namespace screens::testing;
using scenes::PreviewScene;
using vask_ui::widget::Widget;

// Kept by hand: a scene added to the enum must be added here too, or the two tests that loop over
// this list pass without ever building it.
constexpr PreviewScene kAllScenes[] = {
    PreviewScene::AllReady, PreviewScene::Active, PreviewScene::Attention,  PreviewScene::Empty,
    PreviewScene::Queue,    PreviewScene::Device, PreviewScene::Discovery,  PreviewScene::Print,
    PreviewScene::Scan,     PreviewScene::ScanResult, PreviewScene::History, PreviewScene::Diagnostics,
    PreviewScene::ServiceError,
};

// Labels failures with the enum's number, since the scene has no text form here; to read one,
// count the enumerators in their declaration.
std::string scene_label(PreviewScene scene) { return "scene " + std::to_string(static_cast<int>(scene)); }

// The screen's shape as far as a person or the platform could tell: every widget's type and
// id, every text and every button label, in tree order.
void fingerprint(Widget& widget, std::vector<std::string>& out) {
    // A widget without an id still adds a "-", so gaining or losing an id changes the fingerprint.
    out.push_back(widget.type_name() + " " + widget.widget_id().value_or("-"));
    if (auto* text = dynamic_cast<vask_ui::widget::text::Text*>(&widget)) out.push_back(text->content());
    if (auto* button = dynamic_cast<Button*>(&widget)) out.push_back(button->label());
    // A widget is written before its children and siblings keep their order, so moving a widget
    // changes the result even when the same texts remain.
    for (Widget* child : widget.children_mut()) fingerprint(*child, out);
}

std::vector<std::string> fingerprint_of(Widget& root) {
    std::vector<std::string> out;
    fingerprint(root, out);
    return out;
}

// The printer tile's texts, or nothing when the dashboard has no tile.
std::optional<std::vector<std::string>> tile_texts(const Widget& screen) {
    // A card is known by its first text, its title. Cards are therefore expected to hold at least
    // one text, because front() on an empty list is undefined; card_titles relies on the same
    // rule.
    for (const DashboardCard* card : find_all<DashboardCard>(screen)) {
        std::vector<std::string> texts = texts_of(*card);
        if (texts.front() == "Studio printer") return texts;
    }
    return std::nullopt;
}

std::vector<std::string> card_titles(const Widget& screen) {
    std::vector<std::string> titles;
    for (const DashboardCard* card : find_all<DashboardCard>(screen)) titles.push_back(texts_of(*card).front());
    return titles;
}

bool contains(const std::vector<std::string>& list, const std::string& wanted) {
    return std::ranges::find(list, wanted) != list.end();
}

TEST(PreviewScenes, EachSceneShowsItsScreen) {
    struct Case {
        PreviewScene scene;
        std::string screen;
    };
    // Device and ServiceError have no row here; later tests recognise them by their contents.
    const std::vector<Case> cases = {
        {PreviewScene::AllReady, "dashboard"},  {PreviewScene::Active, "dashboard"},
        {PreviewScene::Attention, "dashboard"}, {PreviewScene::Empty, "welcome"},
        {PreviewScene::Queue, "queue"},
        {PreviewScene::Discovery, "add printer"}, {PreviewScene::Print, "print"},
        {PreviewScene::Scan, "scan capture"},   {PreviewScene::ScanResult, "scan review"},
        {PreviewScene::History, "history"},     {PreviewScene::Diagnostics, "device help"},
    };
    for (const Case& c : cases) {
        Pagewell surface = Pagewell::for_scene(c.scene);
        EXPECT_EQ(testing::screen_of(*surface.root), c.screen) << scene_label(c.scene);
    }
}

TEST(PreviewScenes, DashboardScenesReadAsTheirSampleSays) {
    struct Case {
        PreviewScene scene;
        std::string status;
        std::optional<std::string> tile_status;
        std::optional<std::string> current_card;
    };
    // An empty tile_status means that the dashboard must have no printer tile at all, and an empty
    // current_card that none of the current headings may appear. ServiceError expects both to be
    // absent.
    const std::vector<Case> cases = {
        {PreviewScene::AllReady, "Everything is ready", "Ready", std::nullopt},
        {PreviewScene::Active, "One document is active", "Printing", "Printing now"},
        {PreviewScene::Attention, "One document is active", "Paused", "Needs attention"},
        {PreviewScene::ServiceError, "Some information needs refreshing", std::nullopt, std::nullopt},
    };
    const std::vector<std::string> current_headings = {"Printing now", "Waiting to print", "Needs attention"};
    for (const Case& c : cases) {
        Pagewell surface = Pagewell::for_scene(c.scene);
        const Widget& screen = *surface.root;
        const std::vector<std::string> texts = texts_of(screen);
        // Stops the test before texts[0] and texts[1] are read from a list that is too short.
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0], "Pagewell") << scene_label(c.scene);
        EXPECT_EQ(texts[1], c.status) << scene_label(c.scene);

        const std::optional<std::vector<std::string>> tile = tile_texts(screen);
        // Has to be an ASSERT: once both sides agree, a tile that is present guarantees that
        // c.tile_status can be dereferenced below.
        ASSERT_EQ(tile.has_value(), c.tile_status.has_value()) << scene_label(c.scene);
        if (tile) {
            // Within the tile the title comes first and the status second, hence index 1.
            EXPECT_EQ(tile->at(1), *c.tile_status) << scene_label(c.scene);
            EXPECT_TRUE(contains(*tile, "Lowest supply: 64% remaining")) << scene_label(c.scene);
            EXPECT_TRUE(contains(*tile, "Preferred printer")) << scene_label(c.scene);
        }

        // Keeps only the headings that describe a current document, so ordinary cards do not
        // disturb the comparison. For Active the result must be exactly "Printing now": a second
        // heading, such as "Needs attention", would fail as well.
        std::vector<std::string> shown;
        for (const std::string& title : card_titles(screen)) {
            if (contains(current_headings, title)) shown.push_back(title);
        }
        if (c.current_card) {
            EXPECT_EQ(shown, std::vector<std::string>{*c.current_card}) << scene_label(c.scene);
        } else {
            EXPECT_TRUE(shown.empty()) << scene_label(c.scene);
        }
    }
}

TEST(PreviewScenes, ActiveCardShowsTheItineraryAtPageNine) {
    Pagewell surface = Pagewell::for_scene(PreviewScene::Active);
    // Takes the first card in tree order, so the test also requires the current document's card to
    // come before the other dashboard cards.
    const DashboardCard* card = find_all<DashboardCard>(*surface.root).front();
    EXPECT_TRUE(has_text(*card, "Travel itinerary.pdf"));
    EXPECT_TRUE(has_text(*card, "Sent to Studio printer"));
    const auto tiles = find_all<vask_ui::widget::page_preview::PagePreview>(*card);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0]->current_page(), 9u);
    EXPECT_EQ(tiles[0]->page_count(), 12u);
}

TEST(PreviewScenes, ServiceErrorLeavesOnlyDeviceHelpBelowTheProblem) {
    Pagewell surface = Pagewell::for_scene(PreviewScene::ServiceError);
    Widget& screen = *surface.root;
    const auto problem = cards_titled(screen, "Some device information couldn't be checked");
    // Exactly one match is required before front() is used, which also rules out a repeated
    // notice.
    ASSERT_EQ(problem.size(), 1u);
    EXPECT_TRUE(has_text(*problem.front(), "Pagewell couldn't get printers or documents or scanners right now. "
                                           "Your saved devices and documents have not been removed."));
    EXPECT_FALSE(has_text(screen, "Your printers"));
    // card_titles looks at DashboardCard widgets only, and the whole list is compared, so any
    // further card of that type would fail here.
    EXPECT_EQ(card_titles(screen), std::vector<std::string>{"Device help"});
}

TEST(PreviewScenes, EmptyIsTheWelcomeScreenDespiteTheSamplePrinter) {
    Pagewell surface = Pagewell::for_scene(PreviewScene::Empty);
    EXPECT_EQ(testing::screen_of(*surface.root), "welcome");
    // The welcome screen alone is not enough: the sample printer's name must not show up anywhere
    // in the tree.
    EXPECT_FALSE(has_text(*surface.root, "Studio printer"));
}

TEST(PreviewScenes, PrintShowsThePicturePrinterAndOptions) {
    Pagewell surface = Pagewell::for_scene(PreviewScene::Print);
    Widget& screen = *surface.root;
    const auto images = find_all<vask_ui::widget::image::Image>(screen);
    // The count comes first because the checks below read images[0]; it also shows that the screen
    // holds no second picture.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->width, 320u);
    EXPECT_EQ(images[0]->height, 420u);
    EXPECT_TRUE(images[0]->pixels_valid());
    EXPECT_EQ(images[0]->description, "Preview of Travel itinerary.pdf");
    EXPECT_NE(button_labelled(screen, "Print"), nullptr) << "a printer is chosen";
    const auto toggles = find_all<vask_ui::widget::toggle::Toggle>(screen);
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_TRUE(toggles[0]->on());
    // The scene's cells are its own: the surface keeps the start values.
    EXPECT_FALSE(surface.two_sided.get());
    EXPECT_FALSE(surface.document.has_value());
}

TEST(PreviewScenes, SceneShowsItsSample) {
    struct Case {
        PreviewScene scene;
        std::vector<std::string> texts;
        std::vector<std::string> buttons;  // among the screen's buttons
    };
    // The lists are samples, not complete contents: each entry must be present, and further texts
    // or buttons on the screen are allowed.
    const std::vector<Case> cases = {
        {PreviewScene::Device,
         {"Studio printer", "Status, supplies, and controls", "Printing", "Colour: 64% remaining"},
         {"Pause printer", "View print queue", "Check printer"}},
        {PreviewScene::ScanResult,
         {"Page 1 of 1", "Recognized 8 words.", "Reading text as English",
          "Travel receipt\nCoffee and breakfast  \u20ac12.40\nMonday, 7 September"},
         {"Copy recognized text", "Save document"}},
        {PreviewScene::Discovery,
         {"Studio printer", "Upstairs workspace", "Office laser", "Downstairs office"},
         {"Add"}},
        {PreviewScene::History, {"Shipping labels.pdf", "Printed"}, {"Print again"}},
        {PreviewScene::Queue, {"Travel itinerary.pdf", "In progress", "Shipping labels.pdf"}, {"Cancel"}},
    };
    for (const Case& c : cases) {
        Pagewell surface = Pagewell::for_scene(c.scene);
        for (const std::string& text : c.texts) EXPECT_TRUE(has_text(*surface.root, text)) << scene_label(c.scene) << text;
        const std::vector<std::string> labels = button_labels(*surface.root);
        for (const std::string& label : c.buttons) EXPECT_TRUE(contains(labels, label)) << scene_label(c.scene) << label;
    }
    // The page under review belongs to the scene's screen only; the surface holds no pages.
    Pagewell review = Pagewell::for_scene(PreviewScene::ScanResult);
    EXPECT_TRUE(review.pages.empty());
    EXPECT_FALSE(review.current_page.has_value());
    // The sample printer is the preferred one.
    Pagewell device = Pagewell::for_scene(PreviewScene::Device);
    EXPECT_FALSE(contains(button_labels(*device.root), "Make preferred"));
}

TEST(PreviewScenes, PrintButtonsStayInsideTheWindow) {
    struct Case {
        double width, height;
    };
    // The first two sizes are the wide and narrow preview windows. The third keeps the narrow
    // width but is only 500 high, so the content has to give way for the buttons to stay in view.
    const std::vector<Case> cases = {{1280, 800}, {520, 820}, {520, 500}};
    vask_ui::widget::testing::FixedMeasurer measurer;
    for (const Case& c : cases) {
        // A new surface for each size keeps the layout of one window from influencing the next.
        Pagewell surface = Pagewell::for_scene(PreviewScene::Print);
        surface.apply_layout(vask_ui::Rect{0, 0, c.width, c.height},
                             vask_ui::widget::LayoutContext{&measurer, vask_ui::Size{c.width, c.height}});
        for (const char* label : {"Print", "Cancel"}) {
            Button* button = button_labelled(*surface.root, label);
            ASSERT_NE(button, nullptr) << label;
            // y1 is the button's bottom edge and the window starts at 0, so in the 520x500 case it
            // may be 500 at most.
            EXPECT_LE(button->get_rect().y1, c.height) << label << " at " << c.width << "x" << c.height;
            // A button squeezed to no height would pass the check on its bottom edge, so its
            // height is checked too.
            EXPECT_GT(button->get_rect().height(), 0.0) << label;
        }
    }
}

// Compares fingerprints, not objects, because each build has its own widgets. An id from a running
// counter or a text taken from the clock would make the two lists differ.
TEST(PreviewScenes, TwoBuildsOfASceneAreEqual) {
    for (PreviewScene scene : kAllScenes) {
        Pagewell first = Pagewell::for_scene(scene);
        Pagewell second = Pagewell::for_scene(scene);
        EXPECT_EQ(fingerprint_of(*first.root), fingerprint_of(*second.root)) << scene_label(scene);
    }
}

TEST(PreviewScenes, SurfaceHoldsNothingAndItsControlsPostNothing) {
    for (PreviewScene scene : kAllScenes) {
        Pagewell surface = Pagewell::for_scene(scene);
        EXPECT_FALSE(surface.snapshot.has_value()) << scene_label(scene);
        EXPECT_FALSE(surface.refresh_rx.has_value()) << scene_label(scene);
        EXPECT_FALSE(surface.needs_idle_sync()) << scene_label(scene);
        EXPECT_TRUE(surface.pages.empty()) << scene_label(scene);
        // Holds for the Print scene as well: the picture on its screen does not come from the
        // surface's own print_preview.
        EXPECT_TRUE(std::holds_alternative<PreviewUnavailable>(surface.print_preview)) << scene_label(scene);
        EXPECT_EQ(surface.resolution_index.get(), 1u) << scene_label(scene);
        // Presses every button in the tree, including those that would pause a printer or cancel a
        // job on a live screen; none may leave a message for the surface.
        for (Button* button : buttons_of(*surface.root)) button->press();
        // Looked at before update() runs, since an update could take a waiting message off the
        // queue and hide it.
        EXPECT_FALSE(surface.message_rx.try_take().has_value()) << scene_label(scene);
        EXPECT_FALSE(surface.update()) << scene_label(scene);
    }
}

}  // namespace
}  // namespace pagewell::surface
