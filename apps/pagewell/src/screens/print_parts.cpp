#include "screens/print_parts.hpp"

#include <cstdint>
#include <string_view>

#include "screens/labels.hpp"
#include "screens/unicode_text.hpp"

namespace pagewell::screens {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

std::vector<vask_ui::widget::dropdown::DropdownOption> printer_option(const std::vector<model::PrintQueue>& queues) {
    std::vector<vask_ui::widget::dropdown::DropdownOption> options;
    options.reserve(queues.size());
    for (const model::PrintQueue& queue : queues) {
        options.push_back({display_name(queue.name) + " (" + printer_status_label(queue) + ")", queue.name});
    }
    return options;
}

std::string document_name(const std::filesystem::path& document) {
    const std::string name = document.filename().string();
    if (name.empty() || !valid_utf8(name)) return "Selected document";
    return printable_text(name);
}

}  // namespace pagewell::screens
