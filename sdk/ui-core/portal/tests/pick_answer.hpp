#pragma once

// Waiting in a test for what a file chooser request answers.

#include <chrono>
#include <thread>
#include <variant>

#include "vask_ui/portal/pick.hpp"

namespace vask_ui::portal::testing {

// The answer, or a failure saying that the chooser went away or did not answer within 20 seconds.
inline PickResult wait_for(channel::Receiver<PickResult>& rx) {
    for (int i = 0; i < 20000; ++i) {
        auto r = rx.try_receive();
        if (auto* v = std::get_if<PickResult>(&r)) return *v;
        if (std::holds_alternative<channel::Disconnected>(r)) return Failed{"vanished"};
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Failed{"timed out"};
}

}  // namespace vask_ui::portal::testing
