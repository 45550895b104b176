/*
 * Follows a scene name from launch to the window it opens. The same optional name goes through
 * scene_for for the scene and window_size_for_scene for the size, and scene_for_name then builds
 * the widget tree. The launch spec is checked against scene_for, so the advertised names and the
 * accepted ones cannot drift apart.
 */
#include <gtest/gtest.h>

#include "scenes/launch.hpp"
#include "surface/pagewell.hpp"

namespace pagewell::scenes {
namespace {

using vask_ui::launch::LaunchContext;
using vask_ui::launch::SceneAnswer;
using vask_ui::launch::WindowSize;

// An absent name is a launch without a scene; it is a different input from the empty string,
// though both end in AllReady.
struct SceneCase {
    std::optional<std::string> name;
    PreviewScene scene;
    WindowSize size;
};

TEST(Launch, SceneNamesSelectSceneAndWindowSize) {
    const WindowSize wide{1280, 800};
    const WindowSize narrow{520, 820};
    // Matching is exact: a capital or a trailing space falls back to AllReady. The "-narrow"
    // ending is not parsed either, so "scan-narrow" gives AllReady at 1280x800 while
    // "print-narrow" gives Print at 520x820.
    const std::vector<SceneCase> cases = {
        {std::nullopt, PreviewScene::AllReady, wide},
        {"active", PreviewScene::Active, wide},
        {"attention", PreviewScene::Attention, wide},
        {"empty", PreviewScene::Empty, wide},
        {"narrow", PreviewScene::AllReady, narrow},
        {"queue", PreviewScene::Queue, wide},
        {"device", PreviewScene::Device, wide},
        {"discovery", PreviewScene::Discovery, wide},
        {"print", PreviewScene::Print, wide},
        {"print-narrow", PreviewScene::Print, narrow},
        {"scan", PreviewScene::Scan, wide},
        {"scan-result", PreviewScene::ScanResult, wide},
        {"scan-result-narrow", PreviewScene::ScanResult, narrow},
        {"history", PreviewScene::History, wide},
        {"diagnostics", PreviewScene::Diagnostics, wide},
        {"service-error", PreviewScene::ServiceError, wide},
        {"service-error-narrow", PreviewScene::ServiceError, narrow},
        {"Active", PreviewScene::AllReady, wide},
        {"active ", PreviewScene::AllReady, wide},
        {"", PreviewScene::AllReady, wide},
        {"scan-narrow", PreviewScene::AllReady, wide},
    };
    for (const SceneCase& c : cases) {
        const std::string label = c.name.value_or("<none>");
        std::optional<std::string_view> name;
        // The view borrows the text held by the table row, which outlives both calls.
        if (c.name) name = *c.name;
        EXPECT_EQ(scene_for(name), c.scene) << label;
        EXPECT_EQ(window_size_for_scene(LaunchContext{c.name}), c.size) << label;
    }
}

TEST(Launch, SpecCarriesTheSixteenNamesInOrderAndTheFlags) {
    const auto spec = make_launch_spec();
    ASSERT_EQ(spec.scene_names.size(), 16u);
    EXPECT_EQ(spec.scene_names.front(), "active");
    EXPECT_EQ(spec.scene_names[3], "narrow");
    EXPECT_EQ(spec.scene_names.back(), "service-error-narrow");
    EXPECT_EQ(spec.flags, (std::array<std::uint8_t, 4>{1, 0, 1, 1}));
    EXPECT_TRUE(spec.mime_types.empty() && spec.url_schemes.empty() && spec.exported_actions.empty() &&
                spec.keywords.empty());
    EXPECT_TRUE(spec.always_true());
    EXPECT_NE(spec.persist_open, nullptr);
    // Every name in the list maps to a scene (only "narrow" and unknown names to AllReady).
    for (std::string_view n : spec.scene_names) {
        // A listed name that scene_for did not know would fall back to AllReady, so this
        // inequality catches it.
        if (n != "narrow") {
            EXPECT_NE(scene_for(n), PreviewScene::AllReady) << n;
        }
    }
}

TEST(Launch, SceneForNameFillsTheAnswerWithAPreviewSurface) {
    SceneAnswer answer;
    SceneAnswer& same = scene_for_name(answer, LaunchContext{"print-narrow"});
    EXPECT_EQ(&same, &answer);
    EXPECT_EQ(answer.initial_focus, 255);
    ASSERT_NE(answer.root, nullptr);
    EXPECT_EQ(answer.root->type_name(), "pagewell::surface::Pagewell");
    // A preview starts no background work.
    EXPECT_FALSE(answer.root->needs_idle_sync());
}

}  // namespace
}  // namespace pagewell::scenes
