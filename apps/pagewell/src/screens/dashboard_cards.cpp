/*
 * Lays out dashboard sections. dashboard_card is the common frame, with title, body and actions
 * stacked at fixed gaps, and printer_tile fills that frame for one queue. The tile reads
 * everything from the queue record while it is built and copies the queue's name into its message,
 * so a press does not depend on the record still existing.
 */
#include "screens/dashboard_cards.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "screens/icons.hpp"
#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
#include "screens/widget_names.hpp"
#include "surface/card/dashboard_card.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/icon.hpp"
#include "vask_ui/widget/row.hpp"

namespace pagewell::screens {

namespace {

constexpr float kCardTitleSize = 18.0f;
constexpr float kPrinterIconSize = 34.0f;

// Supplies that report no level say nothing about how much is left.
std::optional<std::uint8_t> lowest_supply(const model::PrintQueue& queue) {
    // An absent list and a list without any level both end as an empty result, which the tile
    // shows as unavailable.
    if (!queue.supplies) return std::nullopt;
    std::optional<std::uint8_t> lowest;
    for (const auto& supply : *queue.supplies) {
        // Presence is tested, not the value, so a level of 0 counts. Levels of none, 40 and 15
        // give 15.
        if (supply.level && (!lowest || *supply.level < *lowest)) lowest = supply.level;
    }
    return lowest;
}

}  // namespace

// Takes ownership of both widgets. The actions go into a row of their own, below the body.
BoxedWidget dashboard_card(std::string_view title, BoxedWidget body, BoxedWidget actions) {
    Column column = Column()
                        .push(heading_text(title, kCardTitleSize))
                        .push(gap(14))
                        .push(std::move(body))
                        .push(gap(16))
                        .push(Row().push(std::move(actions)));
    // The body takes the card's width; the actions keep their own size at the start of their line.
    column.stretch = 1;
    Container box = Container().with_child(std::move(column));
    return std::make_unique<surface::DashboardCard>(std::make_unique<Container>(std::move(box)));
}

BoxedWidget printer_tile(const model::PrintQueue& queue, const MessageSender& sender) {
    Column details = Column().push(body_text(printer_status_label(queue))).push(gap(10));
    // An empty supply at level 0 still enters this branch and reads "0% remaining". For 35 the row
    // gets the text "35% remaining" and the fraction 0.35.
    if (const std::optional<std::uint8_t> lowest = lowest_supply(queue)) {
        details = std::move(details).push(supply_row("Lowest supply", std::to_string(*lowest) + "% remaining",
                                                     static_cast<double>(static_cast<float>(*lowest) / 100.0f)));
    } else {
        details = std::move(details).push(secondary_text("Supply levels unavailable"));
    }
    details = std::move(details)
                  .push(gap(8))
                  .push(secondary_text(queue.is_default ? "Preferred printer" : "Available to your apps"));
    details.stretch = 1;

    Row body = Row().push(IconWidget(icon::kPrinter, kPrinterIconSize, icon::kTextStyle))
                   .push(expanding(std::make_unique<Column>(std::move(details))));
    body.wrap = 1;
    body.spacing = 14.0;

    // The key and the message use the raw queue name, because they must identify the queue; only
    // the card's title uses the display form. Ending the key with the name keeps the tiles' keys
    // apart.
    BoxedWidget open = icon_button("pagewell.device.open." + queue.name, "Open", icon::kOpen, sender,
                                   msg::ShowPrinter{queue.name});
    return dashboard_card(display_name(queue.name), std::make_unique<Row>(std::move(body)), std::move(open));
}

}  // namespace pagewell::screens
