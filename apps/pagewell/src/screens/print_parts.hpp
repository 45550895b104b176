#pragma once

// What the print screen says about its inputs: the printers it offers and the name of the
// chosen document.

#include <filesystem>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "vask_ui/widget/dropdown.hpp"

namespace pagewell::screens {

// One option per queue, in the queues' order; the value is the queue's own name.
std::vector<vask_ui::widget::dropdown::DropdownOption> printer_option(const std::vector<model::PrintQueue>& queues);

// The document's file name, or "Selected document" when it has none that can be shown as text.
std::string document_name(const std::filesystem::path& document);

}  // namespace pagewell::screens
