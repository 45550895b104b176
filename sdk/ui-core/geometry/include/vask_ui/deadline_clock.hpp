#pragma once

// Wake deadlines are points on the steady clock, in whole seconds and nanoseconds since its
// epoch, so a widget and the loop agree on when without either of them reading the wall clock.

#include <chrono>
#include <cstdint>

#include "vask_ui/geometry.hpp"

namespace vask_ui {

using SteadyClock = std::chrono::steady_clock;

inline Deadline deadline_at(SteadyClock::time_point when) {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    return Deadline{seconds.count(), static_cast<std::uint32_t>((since - seconds).count())};
}

inline SteadyClock::time_point time_of(const Deadline& deadline) {
    // Far-off deadlines saturate rather than overflow the clock's representation.
    constexpr std::int64_t kLimit = 100LL * 365 * 24 * 3600;
    const std::int64_t seconds = deadline.seconds > kLimit ? kLimit : deadline.seconds < -kLimit ? -kLimit : deadline.seconds;
    const auto since = std::chrono::seconds(seconds) + std::chrono::nanoseconds(deadline.nanos);
    return SteadyClock::time_point(std::chrono::duration_cast<SteadyClock::duration>(since));
}

}  // namespace vask_ui
