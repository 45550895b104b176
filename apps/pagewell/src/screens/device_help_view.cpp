/*
 * Builds the help screen from one snapshot: a summary with counts, then a card for each queue,
 * then a single card for scanners. Condition keywords from the printer are turned into sentences
 * by a small ordered table, so raw keywords do not appear on the screen. Absent lists are replaced
 * by empty values at the start, and the helpers then work with plain counts and lists. The limits
 * from the header keep each printer's card short.
 */
#include "screens/device_help_view.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "screens/banners.hpp"
#include "screens/headers.hpp"
#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/builders.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/scrollable.hpp"

namespace pagewell::screens {

using model::PrintQueue;

namespace {

constexpr float kCardMaxWidth = 840.0f;

// Patterns must be written in lower case, because they are searched for in a lowered copy of the
// keyword.
struct AdviceRule {
    std::string_view first;
    std::string_view second;  // empty when the rule has one pattern
    std::string_view advice;
};

// Tested in this order; the first pattern found in a keyword decides.
constexpr std::array<AdviceRule, 6> kAdviceRules{{
    {"media-empty", "out-of-paper", "Add paper to continue."},
    {"jam", "", "Clear the paper jam, then resume the printer."},
    {"cover-open", "door-open", "Close the printer cover."},
    {"toner-low", "marker-supply-low", "A supply is running low; printing can usually continue for now."},
    {"toner-empty", "marker-supply-empty", "Replace the empty supply to continue."},
    {"offline", "not-connected", "Check that the printer is awake and connected."},
}};

// Changes only A to Z and leaves other bytes alone, so the result does not depend on the locale.
std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

// 0 gives "0 printers", 1 gives "1 printer" and 3 gives "3 printers". It only adds an "s", so it
// suits nouns with a regular plural.
std::string counted(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

Column summary_column(const std::vector<PrintQueue>& queues, std::size_t scanner_count,
                      const model::DeviceSnapshot& snapshot, const MessageSender& sender) {
    const auto responded = static_cast<std::size_t>(
        std::count_if(queues.begin(), queues.end(), [](const PrintQueue& q) { return q.responded; }));
    // A queue counts when its supply list is present and has entries, whether or not those entries
    // carry a level.
    const auto reporting = static_cast<std::size_t>(std::count_if(
        queues.begin(), queues.end(), [](const PrintQueue& q) { return q.supplies && !q.supplies->empty(); }));

    // With three queues of which two answered, the first line reads "2 of 3 printers responded";
    // the noun follows the total, not the number that answered.
    Column column = Column()
                        .push(body_text(std::to_string(responded) + " of " + counted(queues.size(), "printer") +
                                        " responded"))
                        .push(gap(8))
                        .push(body_text(counted(reporting, "printer") + " report ink or toner levels"))
                        .push(gap(8))
                        .push(body_text(counted(scanner_count, "scanner") + " available"));
    if (std::optional<BoxedWidget> problem = service_problem_banner(failed_areas(snapshot, true, false, true), sender)) {
        column = std::move(column).push(gap(14)).push(std::move(*problem));
    }
    column.stretch = 1;
    return column;
}

// Limits the width of the printer and scanner cards; the summary card is pushed without this
// limit.
BoxedWidget capped(BoxedWidget card) {
    Container box = Container().with_child(std::move(card));
    box.max_width = kCardMaxWidth;
    box.fit_content = 0;
    return std::make_unique<Container>(std::move(box));
}

BoxedWidget printer_card(const PrintQueue& queue, const MessageSender& sender) {
    Column column = Column()
                        .push(body_text(printer_status_label(queue)))
                        .push(secondary_text(queue.responded
                                                 ? "The printer answered the latest status check."
                                                 : "Live details are unavailable. The printer may be asleep or "
                                                   "disconnected."));
    // Taking the smaller of the two sizes keeps the loop inside a list shorter than the limit.
    // Later conditions are not shown.
    const std::size_t conditions = std::min(queue.state_reasons.size(), kHelpConditionLimit);
    for (std::size_t i = 0; i < conditions; ++i) {
        column = std::move(column).push(gap(8)).push(body_text(condition_advice(queue.state_reasons[i])));
    }
    if (queue.supplies) {
        // The limit counts entries looked at, not rows drawn. Of eight supplies whose first two
        // have no level, four rows appear and the last two are never read.
        const std::size_t looked_at = std::min(queue.supplies->size(), kHelpSupplyLimit);
        for (std::size_t i = 0; i < looked_at; ++i) {
            const hostops::printing::SupplyLevel& supply = (*queue.supplies)[i];
            if (!supply.level) continue;
            // A level of 35 gives the text "35% remaining" and the fraction 0.35.
            column = std::move(column).push(gap(10)).push(
                supply_row(supply.name, std::to_string(unsigned{*supply.level}) + "% remaining", *supply.level / 100.0));
        }
    }
    column = std::move(column).push(gap(12)).push(
        action_button("pagewell.diagnostics.device", "Open printer controls", sender, msg::ShowPrinter{queue.name}));
    return std::make_unique<Card>(
        vask_ui::widget::surface_card(display_name(queue.name), std::make_unique<Column>(std::move(column))));
}

// Only the count matters here: above zero the card offers scanning, otherwise it offers a refresh.
BoxedWidget scanner_card(std::size_t scanner_count, const MessageSender& sender) {
    if (scanner_count > 0) {
        return std::make_unique<Card>(vask_ui::widget::surface_card(
            std::string("Scanner"),
            action_button("pagewell.diagnostics.scan", "Start scanning", sender, msg::OpenScan{}),
            body_text("Your scanner is available for a new document.")));
    }
    return std::make_unique<Card>(vask_ui::widget::surface_card(
        std::string("Scanner"), action_button("pagewell.diagnostics.refresh", "Check again", sender, msg::Refresh{}),
        body_text("No scanner was found. Check its cable or network connection, then refresh.")));
}

}  // namespace

// Searches inside the keyword instead of comparing it whole, so added words do no harm:
// "Media-Jam-Error" is lowered and matches "jam". When a keyword fits two rules, the earlier one
// wins.
std::string condition_advice(std::string_view keyword) {
    const std::string lowered = ascii_lower(keyword);
    for (const AdviceRule& rule : kAdviceRules) {
        // The check for an empty second pattern is needed because searching for an empty string
        // succeeds at position 0; without it the jam rule would claim every keyword that reached
        // it.
        const bool found = lowered.find(rule.first) != std::string::npos ||
                           (!rule.second.empty() && lowered.find(rule.second) != std::string::npos);
        if (found) return std::string(rule.advice);
    }
    // Reached when no pattern matches, which includes an empty keyword.
    return "The printer reported a condition that may need attention.";
}

BoxedWidget device_help_view(const model::DeviceSnapshot& snapshot, const MessageSender& sender) {
    // Static so that the reference below has a lasting empty list to bind to, and the snapshot's
    // own list is used without a copy.
    static const std::vector<PrintQueue> no_queues;
    const std::vector<PrintQueue>& queues = snapshot.queues ? *snapshot.queues : no_queues;
    const std::size_t scanner_count = snapshot.scanners ? snapshot.scanners->size() : 0;

    Column screen =
        Column()
            .push(page_header("Device help", "Useful checks without printer jargon", sender))
            .push(gap(20))
            .push(vask_ui::widget::surface_card(
                std::string("Connection check"),
                action_button("pagewell.diagnostics.refresh", "Check again", sender, msg::Refresh{}),
                std::make_unique<Column>(summary_column(queues, scanner_count, snapshot, sender))))
            .push(gap(16));
    // With an absent or empty list this adds nothing, and the summary above reads "0 of 0 printers
    // responded".
    for (const PrintQueue& queue : queues) {
        screen = std::move(screen).push(capped(printer_card(queue, sender))).push(gap(12));
    }
    screen = std::move(screen).push(capped(scanner_card(scanner_count, sender))).push(gap(12));
    return scrolling_page(std::move(screen), page_width_narrow);
}

}  // namespace pagewell::screens
