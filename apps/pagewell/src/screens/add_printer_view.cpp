/*
 * Builds the printer search screen, with one of four bodies under a common header: searching,
 * failed, nothing found, or a card per printer. The view keeps no state and draws only from the
 * result it is given. Its own buttons post AddPrinter or FindPrinters through sender.
 */
#include "screens/add_printer_view.hpp"

#include <memory>

#include "screens/headers.hpp"
#include "screens/icons.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
#include "screens/unicode_text.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/icon.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"

namespace pagewell::screens {

using model::DiscoveredPrinter;

namespace {

constexpr float kPrinterIconSize = 34.0f;

// The raw name goes into the widget name and the untouched record into the message; only the texts
// on screen pass through printable_text. Printers with equal names therefore get equal widget
// names.
BoxedWidget printer_card(const DiscoveredPrinter& printer, const MessageSender& sender) {
    BoxedWidget add = primary_icon_button("pagewell.discover.add." + printer.name, "Add", icon::kAdd, sender,
                                          msg::AddPrinter{printer});
    Row row = Row()
                  .push(IconWidget(icon::kPrinter, kPrinterIconSize, icon::kAccentStyle))
                  .push(Column().push(body_text("Ready to add")).push(secondary_text(printer.location ? printable_text(*printer.location) : "Nearby")));
    row.spacing = 12.0;
    return std::make_unique<Card>(
        vask_ui::widget::surface_card(printable_text(printer.name), std::move(add), std::make_unique<Row>(std::move(row))));
}

// A card with a sentence and, under it, the way to search again.
Column with_outcome(Column screen, std::string title, std::string_view sentence, std::string_view retry_label,
                    const MessageSender& sender) {
    // Extends the column it is given and returns it, so the header pushed earlier stays on top;
    // the caller has to assign the result back to keep the screen.
    return std::move(screen)
        .push(vask_ui::widget::surface_card(std::move(title), body_text(sentence)))
        .push(gap(12))
        .push(action_button("pagewell.discover.retry", retry_label, sender, msg::FindPrinters{}));
}

}  // namespace

BoxedWidget add_printer_view(const std::optional<DiscoveryResult>& result, const MessageSender& sender) {
    Column screen =
        Column().push(page_header("Add a printer", "Nearby printers appear automatically", sender)).push(gap(20));
    // The tests run from the outside in: no result yet, then a failed search, then an empty list.
    // This order matters, because the list can be read only once a result is known to exist and to
    // have succeeded.
    if (!result) {
        screen = std::move(screen).push(vask_ui::widget::surface_card(
            std::string("Looking nearby"),
            std::make_unique<ProgressBar>(ProgressBar::indeterminate().with_label("Finding nearby printers"))));
    } else if (!*result) {
        // Whatever the failure was, the sentence stays the same; the error held in the result is
        // not read.
        screen = with_outcome(std::move(screen), "Could not search right now",
                              "Check your network connection and try again.", "Try again", sender);
    } else if ((*result)->empty()) {
        screen = with_outcome(std::move(screen), "No printers found",
                              "Make sure the printer is awake and connected to the same network, then search again.",
                              "Search again", sender);
    } else {
        for (const DiscoveredPrinter& printer : **result) {
            // Cards keep the order of the result, and the gap follows the last card too.
            screen = std::move(screen).push(printer_card(printer, sender)).push(gap(12));
        }
    }
    return scrolling_page(std::move(screen), page_width_wide);
}

}  // namespace pagewell::screens
