#pragma once

#include <cstdint>

namespace pagewell::model {

// The states a preview surface can be built in; launch maps the requested scene names onto them.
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

}  // namespace pagewell::model
