#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/preview_scene.hpp"

namespace pagewell::scenes {

using model::PreviewScene;

// The names the toolkit may ask for, in this order.
inline constexpr std::array<std::string_view, 16> kSceneNames = {
    "active",    "attention",   "empty",   "narrow",  "queue",   "device",          "discovery",
    "print",     "print-narrow", "scan",   "scan-result", "scan-result-narrow", "history", "diagnostics",
    "service-error", "service-error-narrow",
};

// Exact, case-sensitive; no name and any unknown name are AllReady.
PreviewScene scene_for(const std::optional<std::string_view>& name);

}  // namespace pagewell::scenes
