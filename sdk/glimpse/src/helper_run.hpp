#pragma once

// Drawing a PDF page or a picture in the preview helper, a process of its own under limits.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "glimpse/category.hpp"
#include "hostops/printing/records.hpp"

namespace glimpse::detail {

// What one preview may cost at most. A file that needs more gives no preview. The helper's own
// processor-time limit lies a second above the time limit, and it dies with this process.
inline constexpr std::chrono::milliseconds helper_time_limit{5000};
inline constexpr std::uint64_t helper_address_space = std::uint64_t{1} << 30;

// The helper program, beside this program's own executable (never looked up on PATH).
std::filesystem::path helper_program();

// The picture the helper drew, or none when it refused, failed, met a limit or was stopped.
std::optional<hostops::printing::PreviewImage> render_in_helper(const std::filesystem::path& path,
                                                                category::Category category, std::uint32_t size,
                                                                std::stop_token stop);

}  // namespace glimpse::detail
