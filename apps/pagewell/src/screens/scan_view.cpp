#include "screens/scan_view.hpp"

#include <memory>

#include "screens/banners.hpp"
#include "screens/headers.hpp"
#include "screens/layout.hpp"
#include "screens/scan_modes.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/scrollable.hpp"

namespace pagewell::screens {

Column card_column() {
    Column column;
    column.stretch = 1;
    column.fill_width = 1;
    return column;
}

BoxedWidget scan_view(const model::DeviceSnapshot& snapshot, const std::optional<std::string>& chosen_scanner,
                      const vask_ui::widget::LocalState<std::uint64_t>& resolution_index,
                      const vask_ui::widget::LocalState<std::uint64_t>& color_index,
                      const vask_ui::widget::LocalState<std::uint64_t>& source_index,
                      const vask_ui::widget::LocalState<std::uint64_t>& language_index,
                      const vask_ui::widget::LocalState<vask_ui::widget::image_crop::CropSelection>& crop,
                      const std::optional<model::ScannedPage>& current_page, std::size_t page_index,
                      std::size_t page_count, bool scanning, const std::optional<model::Notice>& notice,
                      const MessageSender& message_tx) {
    const bool reviewing = current_page.has_value();
    Column screen = Column()
                        .push(reviewing ? page_header("Scanned document", "Review the page before saving it", message_tx)
                                        : page_header("Scan a document",
                                                      "Choose the scanner and how this page should look", message_tx))
                        .push(gap(20));
    if (notice) screen = std::move(screen).push(banner_view(*notice)).push(gap(14));

    if (reviewing) {
        screen = push_review_content(std::move(screen), ReviewInputs{*current_page, crop, page_index, page_count},
                                     message_tx);
    } else {
        screen = push_capture_content(std::move(screen),
                                      CaptureInputs{snapshot, chosen_scanner, resolution_index, color_index,
                                                    source_index, language_index, page_count, scanning},
                                      message_tx);
    }
    screen.stretch = 1;
    screen.inset = kScreenInset;
    // No page frame: the scan screen uses the whole width, and the scroll view is its root.
    return std::make_unique<Scrollable>(Scrollable().with_child(std::move(screen)));
}

}  // namespace pagewell::screens
