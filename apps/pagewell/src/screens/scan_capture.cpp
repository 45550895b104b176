#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screens/banners.hpp"
#include "screens/layout.hpp"
#include "screens/scan_modes.hpp"
#include "screens/texts.hpp"
#include "screens/unicode_text.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/segment_binding.hpp"
#include "vask_ui/widget/toggle_group.hpp"

namespace pagewell::screens {

using vask_ui::widget::toggle_group::ToggleGroup;

namespace {

// Keeps the scanner buttons, which the column stretches to its width, apart from each other.
constexpr double kScannerButtonSpacing = 8.0;

struct Setting {
    std::string_view label;
    std::string_view control_id;
    std::string_view select_action;
    std::vector<std::string> segments;
    const LocalState<std::uint64_t>& cell;
};

std::string pages_captured(std::size_t page_count) {
    if (page_count == 0) return "No pages captured yet";
    return std::to_string(page_count) + " pages captured — new scans will be added";
}

Column scanner_column(const CaptureInputs& inputs, const MessageSender& sender) {
    Column column = card_column();
    column.spacing = kScannerButtonSpacing;
    const auto& scanners = inputs.snapshot.scanners;
    if (!scanners) {
        if (std::optional<BoxedWidget> problem = service_problem_banner({"scanners"}, sender)) {
            column = std::move(column).push(std::move(*problem));
        }
        return column;
    }
    if (scanners->empty()) {
        return std::move(column).push(
            body_text("No scanner is available. Check its cable or network connection, then refresh Pagewell."));
    }
    for (const model::ScannerDevice& scanner : *scanners) {
        const bool chosen = inputs.chosen_scanner && *inputs.chosen_scanner == scanner.id;
        column = std::move(column).push(action_button("pagewell.scan.device",
                                                      chosen ? "Selected: " + printable_text(scanner.name) : printable_text(scanner.name), sender,
                                                      msg::SelectScanner{scanner.id}));
    }
    return column;
}

template <class Value, std::size_t N>
std::vector<std::string> labels_of(const std::array<model::ScanOption<Value>, N>& options) {
    std::vector<std::string> labels;
    for (const auto& option : options) labels.emplace_back(option.label);
    return labels;
}

// The cell is read once here; later choices go straight into the cell without a rebuild.
ToggleGroup segmented_control(const Setting& setting) {
    ToggleGroup group = ToggleGroup(setting.segments, setting.cell.get()).with_id(setting.control_id);
    group.equal_segments = true;
    return vask_ui::widget::bind_segment_select_action(std::move(group), setting.select_action, setting.cell);
}

Column settings_column(const CaptureInputs& inputs) {
    const std::array<Setting, 4> settings{{
        {"Quality", "pagewell.scan.resolution", "pagewell.scan.resolution.select",
         labels_of(model::kResolutionOptions), inputs.resolution_index},
        {"Appearance", "pagewell.scan.color", "pagewell.scan.color.select", labels_of(model::kColorOptions),
         inputs.color_index},
        {"Paper source", "pagewell.scan.source", "pagewell.scan.source.select", labels_of(model::kSourceOptions),
         inputs.source_index},
        {"Text language", "pagewell.scan.language", "pagewell.scan.language.select",
         labels_of(model::kLanguageOptions), inputs.language_index},
    }};
    Column column = card_column();
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (i > 0) column = std::move(column).push(gap(14));
        column = std::move(column)
                     .push(body_text(settings[i].label))
                     .push(gap(6))
                     .push(segmented_control(settings[i]));
    }
    return column;
}

Row action_row(const CaptureInputs& inputs, const MessageSender& sender) {
    Row row = Row().push(action_button("pagewell.scan.cancel", "Cancel", sender, msg::ShowDashboard{}));
    if (inputs.scanning) {
        row = std::move(row).push(body_text("Scanning page…"));
    } else if (inputs.chosen_scanner) {
        row = std::move(row).push(primary_button("pagewell.scan.start", "Scan page", sender, msg::StartScan{}));
    }
    return row;
}

}  // namespace

Column push_capture_content(Column screen, const CaptureInputs& inputs, const MessageSender& sender) {
    return std::move(screen)
        .push(vask_ui::widget::surface_card(std::string("Current document"),
                                            body_text(pages_captured(inputs.page_count))))
        .push(gap(16))
        .push(vask_ui::widget::surface_card(std::string("Scanner"),
                                            std::make_unique<Column>(scanner_column(inputs, sender))))
        .push(gap(16))
        .push(vask_ui::widget::surface_card(std::string("Page settings"),
                                            std::make_unique<Column>(settings_column(inputs))))
        .push(gap(16))
        .push(action_row(inputs, sender));
}

}  // namespace pagewell::screens
