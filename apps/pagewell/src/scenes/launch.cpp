/*
 * Turns a requested scene name into a root widget and a window size, and gathers the callbacks
 * that do so into one launch record. The name goes through scene_for to a PreviewScene and on to
 * Pagewell::for_scene. The window size is worked out separately, from the raw name, because the
 * PreviewScene no longer tells a narrow variant from its wide one.
 */
#include "scenes/launch.hpp"

#include <memory>

#include "surface/pagewell.hpp"
#include "vask_ui/launch/persist.hpp"

namespace pagewell::scenes {

using vask_ui::launch::LaunchContext;
using vask_ui::launch::SceneAnswer;
using vask_ui::launch::WindowSize;
using vask_ui::widget::BoxedWidget;

PreviewScene scene_for(const std::optional<std::string_view>& name) {
    if (!name.has_value()) return PreviewScene::AllReady;
    const std::string_view n = *name;
    if (n == "active") return PreviewScene::Active;
    if (n == "attention") return PreviewScene::Attention;
    if (n == "empty") return PreviewScene::Empty;
    if (n == "queue") return PreviewScene::Queue;
    if (n == "device") return PreviewScene::Device;
    if (n == "discovery") return PreviewScene::Discovery;
    // Both names give the same scene; the narrow one differs only in what window_size_for_scene
    // answers for it.
    if (n == "print" || n == "print-narrow") return PreviewScene::Print;
    if (n == "scan") return PreviewScene::Scan;
    if (n == "scan-result" || n == "scan-result-narrow") return PreviewScene::ScanResult;
    if (n == "history") return PreviewScene::History;
    if (n == "diagnostics") return PreviewScene::Diagnostics;
    if (n == "service-error" || n == "service-error-narrow") return PreviewScene::ServiceError;
    return PreviewScene::AllReady;  // "narrow" too: the main screen in the narrow window
}

BoxedWidget default_root() { return std::make_unique<surface::Pagewell>(); }

BoxedWidget scene_root(PreviewScene scene) {
    return std::make_unique<surface::Pagewell>(surface::Pagewell::for_scene(scene));
}

SceneAnswer& scene_for_name(SceneAnswer& answer, const LaunchContext& context) {
    std::optional<std::string_view> name;
    // The view borrows the context's string and is used up within this call. An absent name stays
    // absent and so gives AllReady.
    if (context.scene_name.has_value()) name = *context.scene_name;
    answer.root = scene_root(scene_for(name));
    answer.initial_focus = 255;
    return answer;
}

WindowSize window_size_for_scene(const LaunchContext& context) {
    if (context.scene_name.has_value()) {
        const std::string& n = *context.scene_name;
        // Matches exactly, so a new narrow scene has to be named here as well as in scene_for and
        // kSceneNames; if left out here, it gets 1280 by 800.
        if (n == "narrow" || n == "print-narrow" || n == "scan-result-narrow" || n == "service-error-narrow") {
            return WindowSize{520, 820};
        }
    }
    return WindowSize{1280, 800};
}

bool always_true() { return true; }

vask_ui::launch::LaunchSpec make_launch_spec() {
    vask_ui::launch::LaunchSpec spec;
    spec.application_id = std::string(kApplicationId);
    spec.mime_types = {};
    spec.url_schemes = {};
    spec.exported_actions = {};
    spec.keywords = {};
    spec.scene_names = kSceneNames;
    spec.default_root = default_root;
    spec.scene_for_name = scene_for_name;
    spec.window_size_for_scene = window_size_for_scene;
    spec.always_true = always_true;
    spec.persist_open = vask_ui::persist::open;
    spec.flags = {1, 0, 1, 1};
    return spec;
}

}  // namespace pagewell::scenes
