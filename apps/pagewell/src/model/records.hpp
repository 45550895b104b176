#pragma once

// Small records that the surface, the screens and the jobs share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "hostops/printing/records.hpp"
#include "model/scanned_page.hpp"
#include "vask_ui/portal/pick.hpp"

namespace pagewell::model {

using hostops::printing::ColorMode;
using hostops::printing::DiscoveredPrinter;
using hostops::printing::PaperSource;
using hostops::printing::PrintJob;
using hostops::printing::PrintQueue;
using hostops::printing::ScannerDevice;
using hostops::printing::ScanSettings;
using vask_ui::portal::PickResult;

// The banner shown above a screen.
struct Notice {
    std::string title;
    std::string body;
    bool success = false;
    bool operator==(const Notice&) const = default;
};

// The two pairs of texts a job carries; it reports one pair by its outcome.
struct OutcomeTexts {
    std::string success_title;
    std::string success_body;
    std::string failure_title;
    std::string failure_body;
    bool operator==(const OutcomeTexts&) const = default;

    Notice failure_notice() const { return Notice{failure_title, failure_body, false}; }

    Notice notice_for(bool succeeded) && {
        if (succeeded) return Notice{std::move(success_title), std::move(success_body), true};
        return Notice{std::move(failure_title), std::move(failure_body), false};
    }
};

// One refresh: three independent answers, each a list or the back end's failure text.
struct DeviceSnapshot {
    std::expected<std::vector<PrintQueue>, std::string> queues;
    std::expected<std::vector<PrintJob>, std::string> jobs;
    std::expected<std::vector<ScannerDevice>, std::string> scanners;
    bool operator==(const DeviceSnapshot&) const = default;
};

// The print screen's preview.
struct PreviewLoading {
    bool operator==(const PreviewLoading&) const = default;
};
struct PreviewReady {
    SharedBytes bytes;  // 8-bit RGBA, row by row
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PreviewReady&) const = default;
};
struct PreviewUnavailable {
    bool operator==(const PreviewUnavailable&) const = default;
};
using PrintPreview = std::variant<PreviewLoading, PreviewReady, PreviewUnavailable>;

// The recognition language by the "Text language" segment index.
struct RecognitionLanguage {
    std::string_view code;
    std::string_view display_name;

    static RecognitionLanguage for_index(std::uint64_t index);
    // The engine code back from a page's display name; unknown names are English.
    static std::string_view code_for_name(std::string_view display_name);
    bool operator==(const RecognitionLanguage&) const = default;
};

// One segment of a scan setting: the text it shows and what choosing it means. The screen shows
// the labels of a table in order, and the segment index picks the value.
template <class Value>
struct ScanOption {
    std::string_view label;
    Value value;
};

inline constexpr std::array<ScanOption<std::uint16_t>, 3> kResolutionOptions{{
    {"150 dpi", 150},
    {"300 dpi", 300},
    {"600 dpi", 600},
}};
inline constexpr std::array<ScanOption<ColorMode>, 3> kColorOptions{{
    {"Color", ColorMode::Color},
    {"Grayscale", ColorMode::Grayscale},
    {"Text", ColorMode::Text},
}};
inline constexpr std::array<ScanOption<PaperSource>, 3> kSourceOptions{{
    {"Flatbed", PaperSource::Flatbed},
    {"Feeder", PaperSource::Feeder},
    {"Two-sided", PaperSource::TwoSided},
}};
// Each language is offered under its own name; pages record it under its English one.
inline constexpr std::array<ScanOption<RecognitionLanguage>, 4> kLanguageOptions{{
    {"English", {"eng", "English"}},
    {"Deutsch", {"deu", "German"}},
    {"Français", {"fra", "French"}},
    {"Español", {"spa", "Spanish"}},
}};
// The resolution a new surface starts with, and the one an unknown index falls back to.
inline constexpr std::size_t kDefaultResolutionIndex = 1;

// The value a segment index stands for; an index the table does not hold (the segment cells take
// any number) falls back to the table's entry at fallback_index.
template <class Value, std::size_t N>
constexpr const Value& option_value(const std::array<ScanOption<Value>, N>& options, std::uint64_t index,
                                    std::size_t fallback_index = 0) {
    return options[index < N ? static_cast<std::size_t>(index) : fallback_index].value;
}

}  // namespace pagewell::model
