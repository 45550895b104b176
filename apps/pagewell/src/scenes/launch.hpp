/*
 * Declares the functions that make_launch_spec binds into the launch record: a default root, and a
 * root and window size chosen by scene name. scene_root skips the name and takes a PreviewScene
 * directly.
 */
#pragma once

#include "scenes/preview_scene.hpp"
#include "vask_ui/launch/launch_spec.hpp"

namespace pagewell::scenes {

inline constexpr std::string_view kApplicationId = "org.pagewell.Pagewell";

vask_ui::widget::BoxedWidget default_root();
vask_ui::widget::BoxedWidget scene_root(PreviewScene scene);
vask_ui::launch::SceneAnswer& scene_for_name(vask_ui::launch::SceneAnswer& answer,
                                             const vask_ui::launch::LaunchContext& context);
vask_ui::launch::WindowSize window_size_for_scene(const vask_ui::launch::LaunchContext& context);
bool always_true();

// The record handed to the toolkit at start.
vask_ui::launch::LaunchSpec make_launch_spec();

}  // namespace pagewell::scenes
