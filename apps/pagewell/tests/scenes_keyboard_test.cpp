// Every screen worked from the keyboard alone, as the window's loop does it: a key goes to the
// tree first, and a Tab that no control took moves the focus; the tree is laid out again after
// each key, since the focus may have scrolled a view.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "scenes/launch.hpp"
#include "vask_ui/launch/focus.hpp"
#include "vask_ui/launch/layout_report.hpp"
#include "vask_ui/widget/image_crop.hpp"
#include "vask_ui/widget/testing/recording_painter.hpp"

namespace pagewell::scenes {
namespace {

using vask_ui::event::Key;
using vask_ui::event::KeyDown;
using vask_ui::widget::Widget;

// One preview scene in a window of its own size.
class Screen {
public:
    explicit Screen(std::string_view name) : context_{std::string(name)} {
        vask_ui::launch::SceneAnswer answer;
        root_ = std::move(scene_for_name(answer, context_).root);
        const vask_ui::launch::WindowSize size = window_size_for_scene(context_);
        size_ = vask_ui::Size{double(size.width), double(size.height)};
        lay_out();
    }

    Widget& root() { return *root_; }

    void lay_out() {
        root_->apply_layout(vask_ui::Rect{0, 0, size_.width, size_.height},
                            vask_ui::widget::LayoutContext{&measurer_, size_});
    }

    void press(Key key, std::uint16_t modifiers = 0) {
        vask_ui::event::EventContext context;
        const KeyDown down{key, modifiers};
        root_->handle_event(down, context);
        if (!context.handled && key == Key::Tab) vask_ui::launch::focus::move(*root_, (modifiers & vask_ui::event::Shift) != 0);
        lay_out();
    }

    nlohmann::json report() {
        return nlohmann::json::parse(vask_ui::launch::layout_report::describe(
            *root_, vask_ui::launch::layout_report::Frame{size_.width, size_.height, 1.0, false}))["widgets"];
    }

private:
    vask_ui::launch::LaunchContext context_;
    vask_ui::widget::testing::FixedMeasurer measurer_;
    vask_ui::widget::BoxedWidget root_;
    vask_ui::Size size_{};
};

// A control of the report by its place in it and what a person would call it.
struct Stop {
    std::size_t index;
    std::string name;
    bool operator==(const Stop&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stop& stop) { return out << stop.index << " " << stop.name; }

Stop stop_at(const nlohmann::json& widgets, std::size_t i) {
    const nlohmann::json& w = widgets[i];
    const std::string key = w["key"].is_string() ? w["key"].get<std::string>() : "";
    return Stop{i, w["kind"].get<std::string>() + " " + (key.empty() ? w["label"].get<std::string>() : key)};
}

// The enabled controls the report lists, in its (the tree's) order. A scroll view is no control:
// the controls inside it stand in for it.
std::vector<Stop> enabled_controls(const nlohmann::json& widgets) {
    std::vector<Stop> out;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const nlohmann::json& w = widgets[i];
        if (w["focusable"] && w["enabled"] && w["kind"] != "Scrollable") out.push_back(stop_at(widgets, i));
    }
    return out;
}

// The one widget the report shows focused; a stop named "none" or "several" otherwise.
Stop focused_stop(const nlohmann::json& widgets) {
    std::vector<Stop> focused;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        if (widgets[i]["focused"]) focused.push_back(stop_at(widgets, i));
    }
    if (focused.size() == 1) return focused.front();
    return Stop{widgets.size(), focused.empty() ? "none" : "several"};
}

class KeyboardOnEveryScreen : public ::testing::TestWithParam<std::string_view> {};

TEST_P(KeyboardOnEveryScreen, TabVisitsEveryEnabledControlOnceACycleAndShiftTabGoesBack) {
    Screen screen(GetParam());
    const std::vector<Stop> controls = enabled_controls(screen.report());
    ASSERT_FALSE(controls.empty());

    screen.press(Key::Tab);
    ASSERT_EQ(focused_stop(screen.report()), controls.front()) << "the first Tab lands on the first control";
    std::vector<Stop> forwards{controls.front()};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        screen.press(Key::Tab);
        forwards.push_back(focused_stop(screen.report()));
    }
    std::vector<Stop> cycle = controls;
    cycle.push_back(controls.front());
    EXPECT_EQ(forwards, cycle) << "one cycle of Tab, from the first control back to it";

    std::vector<Stop> backwards{controls.front()};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        screen.press(Key::Tab, vask_ui::event::Shift);
        backwards.push_back(focused_stop(screen.report()));
    }
    std::vector<Stop> reversed(cycle.rbegin(), cycle.rend());
    EXPECT_EQ(backwards, reversed) << "Shift+Tab walks the same cycle the other way";
}

INSTANTIATE_TEST_SUITE_P(Scenes, KeyboardOnEveryScreen, ::testing::ValuesIn(kSceneNames),
                         [](const auto& info) {
                             std::string name(info.param);
                             std::erase(name, '-');
                             return name;
                         });

vask_ui::widget::image_crop::ImageCropEditor* crop_editor(Widget& widget) {
    if (auto* editor = dynamic_cast<vask_ui::widget::image_crop::ImageCropEditor*>(&widget)) return editor;
    for (Widget* child : widget.children_mut()) {
        if (auto* found = crop_editor(*child)) return found;
    }
    return nullptr;
}

TEST(KeyboardOnTheScanReview, ArrowKeysMoveTheCropEditorsCornerOnceTabReachesIt) {
    Screen screen("scan-result");
    auto* editor = crop_editor(screen.root());
    ASSERT_NE(editor, nullptr);
    for (int i = 0; i < 40 && !editor->is_focused(); ++i) screen.press(Key::Tab);
    ASSERT_TRUE(editor->is_focused()) << "Tab reaches the crop editor";

    const vask_ui::Rect picture = editor->picture_rect();
    const vask_ui::Rect before = editor->selection_rect();
    screen.press(Key::Right);
    screen.press(Key::Down, vask_ui::event::Shift);
    const vask_ui::Rect moved = editor->selection_rect();
    EXPECT_NEAR(moved.x0 - before.x0, 0.01 * picture.width(), 0.5) << "an arrow moves the corner by a small step";
    EXPECT_NEAR(moved.y0 - before.y0, 0.1 * picture.height(), 0.5) << "Shift moves it by a large one";
    EXPECT_EQ(moved.x1, before.x1);
    EXPECT_EQ(moved.y1, before.y1);

    // Space passes the arrows on to the next corner, the top right one.
    screen.press(Key::Space);
    screen.press(Key::Left, vask_ui::event::Shift);
    EXPECT_NEAR(editor->selection_rect().x1 - moved.x1, -0.1 * picture.width(), 0.5);
    EXPECT_TRUE(editor->is_focused()) << "the editor keeps the focus while its keys work";
}

}  // namespace
}  // namespace pagewell::scenes
