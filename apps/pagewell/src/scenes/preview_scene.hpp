#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pagewell::scenes {

enum class PreviewScene : std::uint8_t {
    AllReady = 0,
    Active = 1,
    Attention = 2,
    Empty = 3,
    Queue = 4,
    Device = 5,
    Discovery = 6,
    Print = 7,
    Scan = 8,
    ScanResult = 9,
    History = 10,
    Diagnostics = 11,
    ServiceError = 12,
};

// The names the toolkit may ask for, in this order.
inline constexpr std::array<std::string_view, 16> kSceneNames = {
    "active",    "attention",   "empty",   "narrow",  "queue",   "device",          "discovery",
    "print",     "print-narrow", "scan",   "scan-result", "scan-result-narrow", "history", "diagnostics",
    "service-error", "service-error-narrow",
};

// Exact, case-sensitive; no name and any unknown name are AllReady.
PreviewScene scene_for(const std::optional<std::string_view>& name);

}  // namespace pagewell::scenes
