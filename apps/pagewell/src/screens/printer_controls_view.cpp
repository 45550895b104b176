/*
 * Shows one printer as three cards under a header: status, supplies and controls. It keeps no
 * state: each button sends a message, and a change becomes visible when the view is built again
 * from a newer queue record. Text uses the display name, while messages that name the printer
 * carry `queue.name` unchanged, because the display form cannot be turned back into it.
 */
#include "screens/printer_controls_view.hpp"

#include <memory>
#include <string>

#include "screens/headers.hpp"
#include "screens/icons.hpp"
#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/icon.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"

namespace pagewell::screens {

using hostops::printing::QueueState;

namespace {

constexpr float kPrinterIconSize = 52.0f;
constexpr float kStatusSize = 21.0f;

Row control_buttons(const model::PrintQueue& queue, const MessageSender& sender) {
    // One flag picks both the label and the message's value, so they cannot disagree: a paused
    // printer gets "Resume printer" with true, a running one "Pause printer" with false.
    const bool resume = printer_offers_resume(queue);
    Row row = Row().push(action_button("pagewell.device.enabled", resume ? "Resume printer" : "Pause printer", sender,
                                       msg::SetPrinterEnabled{queue.name, resume}));
    // The preferred printer gets no such button; `status_row` says "Preferred printer" instead.
    if (!queue.is_default) {
        row = std::move(row).push(
            action_button("pagewell.device.default", "Make preferred", sender, msg::SetDefaultPrinter{queue.name}));
    }
    row = std::move(row)
              .push(action_button("pagewell.device.queue", "View print queue", sender, msg::ShowQueue{}))
              .push(action_button("pagewell.device.diagnostics", "Check printer", sender, msg::ShowDiagnostics{}));
    row.wrap = 1;
    return row;
}

BoxedWidget supplies_part(const model::PrintQueue& queue) {
    // An absent list and an empty one get the same sentence. The first test must come first, since
    // the second reads the list.
    if (!queue.supplies || queue.supplies->empty()) return body_text("This printer does not report supply levels.");
    Column column;
    for (const hostops::printing::SupplyLevel& supply : *queue.supplies) {
        const unsigned level = supply.level.value_or(0);
        // Dividing by 100.0 keeps the fraction: 45 gives 0.45, where dividing the unsigned level
        // by a whole 100 would give 0.
        column = std::move(column)
                     .push(supply_row(supply.name, std::to_string(level) + "% remaining", level / 100.0))
                     .push(gap(10));
    }
    column.stretch = 1;
    return std::make_unique<Column>(std::move(column));
}

Row status_row(const model::PrintQueue& queue) {
    Row row = Row()
                  .push(IconWidget(icon::kPrinter, kPrinterIconSize, icon::kTextStyle))
                  .push(Column()
                            .push(heading_text(printer_status_label(queue), kStatusSize))
                            .push(secondary_text(queue.is_default ? "Preferred printer" : "Available to your apps")));
    row.spacing = 16.0;
    return row;
}

}  // namespace

// A Ready queue that refuses documents gives true, and a Printing one that accepts them false.
// Unreachable alone does not count, so such a printer is offered a pause while it accepts
// documents.
bool printer_offers_resume(const model::PrintQueue& queue) {
    return !queue.accepting || queue.state == QueueState::Paused;
}

BoxedWidget printer_controls_view(const model::PrintQueue& queue, const MessageSender& sender) {
    Column screen = Column()
                        .push(page_header(display_name(queue.name), "Status, supplies, and controls", sender))
                        .push(gap(20))
                        .push(Card(status_row(queue)))
                        .push(gap(16))
                        .push(vask_ui::widget::surface_card(std::string("Ink and toner"), supplies_part(queue)))
                        .push(gap(16))
                        .push(vask_ui::widget::surface_card(std::string("Printer controls"),
                                                            std::make_unique<Row>(control_buttons(queue, sender))));
    return scrolling_page(std::move(screen), page_width_narrow);
}

}  // namespace pagewell::screens
