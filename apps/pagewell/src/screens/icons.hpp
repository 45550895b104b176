#pragma once

// The toolkit icons the screens show, named by what they stand for on our screens. What each id
// looks like is the toolkit's; several buttons share an id when they mean the same thing.

#include <cstdint>

namespace pagewell::screens::icon {

inline constexpr std::uint8_t kPrinter = 5;  // a printer's tile, and "Print a document"
inline constexpr std::uint8_t kAdd = 18;     // "Add printer", and "Add" on a found printer
inline constexpr std::uint8_t kFindPrinter = 19;
inline constexpr std::uint8_t kUnavailable = 23;  // no preview of the chosen document
inline constexpr std::uint8_t kScan = 28;
inline constexpr std::uint8_t kBack = 38;
inline constexpr std::uint8_t kOpen = 39;
inline constexpr std::uint8_t kSeeAll = 60;
inline constexpr std::uint8_t kCheckDevices = 70;
inline constexpr std::uint8_t kAgain = 76;  // "Refresh", "Try again" and "Print again"

// The style word of an icon drawn on its own.
inline constexpr std::uint32_t kTextStyle = 0;  // in the text colour
inline constexpr std::uint32_t kAccentStyle = 1;

}  // namespace pagewell::screens::icon
