/*
 * Prepares the printer list and the document's name as display text for the print screen.
 */
#include "screens/print_parts.hpp"

#include <string_view>

#include "screens/labels.hpp"
#include "screens/unicode_text.hpp"

namespace pagewell::screens {

std::vector<vask_ui::widget::dropdown::DropdownOption> printer_option(const std::vector<model::PrintQueue>& queues) {
    std::vector<vask_ui::widget::dropdown::DropdownOption> options;
    options.reserve(queues.size());
    for (const model::PrintQueue& queue : queues) {
        // A paused queue "Front_Desk" reads "Front Desk (Paused)", while its value stays
        // "Front_Desk", the name that the service knows.
        options.push_back({display_name(queue.name) + " (" + printer_status_label(queue) + ")", queue.name});
    }
    return options;
}

std::string document_name(const std::filesystem::path& document) {
    const std::string name = document.filename().string();
    // A path that ends in a separator has an empty file name.
    if (name.empty() || !valid_utf8(name)) return "Selected document";
    return printable_text(name);
}

}  // namespace pagewell::screens
