#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hostops::printing {

enum class QueueState : std::uint8_t { Ready = 0, Printing = 1, Paused = 2, Unreachable = 3 };

struct SupplyLevel {
    std::string name;
    std::optional<std::string> color;   // such as "#111111"
    std::optional<std::uint8_t> level;  // percent, 0 to 100
    bool operator==(const SupplyLevel&) const = default;
};

struct PrintQueue {
    std::string name;
    std::vector<std::string> state_reasons;  // condition keywords such as "media-empty-warning"
    std::optional<std::vector<SupplyLevel>> supplies;
    bool responded = true;  // the printer answered the latest status check
    bool is_default = false;
    bool accepting = true;
    QueueState state = QueueState::Ready;
    bool operator==(const PrintQueue&) const = default;
};

// The print service's job states. A state outside these counts as in progress; 0 stands before
// Waiting and still counts as active.
enum class JobState : std::uint8_t {
    Waiting = 1,
    InProgress = 2,
    NeedsAttention = 3,
    Canceled = 4,
    Failed = 5,
    Printed = 6,
};

struct PrintJob {
    std::string id;  // queue name, "-", job number
    std::string user;
    std::string submitted;  // ready-made text such as "today"
    std::string queue;
    std::vector<std::string> state_reasons;
    std::optional<std::string> title;
    std::optional<std::uint32_t> pages_done;
    std::optional<std::uint32_t> pages_total;
    std::uint64_t size_bytes = 0;  // not shown on any screen
    JobState state = JobState::Waiting;

    bool is_active_job() const { return state <= JobState::NeedsAttention; }
    bool is_finished_job() const {
        return state == JobState::Canceled || state == JobState::Failed || state == JobState::Printed;
    }
    // Percent of pages done, when the counters allow it; 100 once printed. Pure: called on the UI
    // thread.
    std::optional<std::uint8_t> progress_percent() const;
    bool operator==(const PrintJob&) const = default;
};

struct ScannerDevice {
    std::string id;
    std::string name;
    bool operator==(const ScannerDevice&) const = default;
};

struct DiscoveredPrinter {
    std::string uri;  // an ipps address
    std::string name;
    std::optional<std::string> location;
    bool operator==(const DiscoveredPrinter&) const = default;
};

// A rendered preview: 8-bit RGBA pixels, row by row.
struct PreviewImage {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

enum class ColorMode : std::uint8_t { Color = 0, Grayscale = 1, Text = 2 };
enum class PaperSource : std::uint8_t { Flatbed = 0, Feeder = 1, TwoSided = 2 };

struct ScanSettings {
    std::uint16_t dpi = 300;  // 150, 300 or 600
    ColorMode color_mode = ColorMode::Color;
    PaperSource paper_source = PaperSource::Flatbed;
    bool operator==(const ScanSettings&) const = default;
};

}  // namespace hostops::printing
