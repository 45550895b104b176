#include <algorithm>

#include "hostops/printing/records.hpp"

namespace hostops::printing {

std::optional<std::uint8_t> PrintJob::progress_percent() const {
    // A printed document is whole whatever page counts the server kept (many keep none).
    if (state == JobState::Printed) return 100;
    if (!pages_done || !pages_total || *pages_total == 0) return std::nullopt;
    const std::uint64_t done = std::min(*pages_done, *pages_total);
    return static_cast<std::uint8_t>(done * 100 / *pages_total);
}

}  // namespace hostops::printing
