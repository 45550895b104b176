// A program with a known tree for the window tests: a heading and a wrapped paragraph on a
// 640 by 480 window (400 by 300 for the scene "small").

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "vask_ui/launch/launch_spec.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/text.hpp"

namespace {

using vask_ui::launch::LaunchContext;
using vask_ui::launch::SceneAnswer;
using vask_ui::launch::WindowSize;
namespace widget = vask_ui::widget;

constexpr std::array<std::string_view, 1> kScenes = {"small"};

widget::BoxedWidget tree() {
    widget::text::Text heading("Probe window");
    heading.set_size(28.0f);
    heading.set_weight(2);
    widget::text::Text body("A paragraph long enough to wrap onto more than one line in a narrow window.");
    return std::make_unique<widget::column::Column>(widget::column::Column().push(std::move(heading)).push(std::move(body)));
}

SceneAnswer& scene(SceneAnswer& answer, const LaunchContext&) {
    answer.root = tree();
    answer.initial_focus = 255;
    return answer;
}

WindowSize size(const LaunchContext& context) {
    return context.scene_name == "small" ? WindowSize{400, 300} : WindowSize{640, 480};
}

}  // namespace

int main() {
    vask_ui::launch::LaunchSpec spec;
    spec.application_id = "org.example.WindowProbe";
    spec.scene_names = kScenes;
    spec.default_root = tree;
    spec.scene_for_name = scene;
    spec.window_size_for_scene = size;
    spec.flags = {1, 0, 1, 0};
    vask_ui::launch::run_or_exit(spec);
    // Ends the way the program does: the display libraries that SDL loaded and unloaded keep
    // allocations that no teardown of ours can reach.
    std::fflush(nullptr);
    std::_Exit(0);
}
