#include "names.hpp"

#include <charconv>

namespace hostops::printing::detail {

bool free_of_controls(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool valid_queue_name(std::string_view name) {
    return !name.empty() && name.size() <= 127 && free_of_controls(name) &&
           name.find('/') == std::string_view::npos;
}

bool valid_scanner_id(std::string_view id) {
    return !id.empty() && id.size() <= 1024 && free_of_controls(id);
}

std::optional<JobRef> parse_job_id(std::string_view id) {
    const auto dash = id.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view queue = id.substr(0, dash);
    const std::string_view digits = id.substr(dash + 1);
    if (!valid_queue_name(queue) || digits.empty() || digits.size() > 9) return std::nullopt;
    int number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc{} || end != digits.data() + digits.size() || number <= 0) return std::nullopt;
    return JobRef{std::string(queue), number};
}

std::string make_job_id(std::string_view queue, int number) {
    return std::string(queue) + "-" + std::to_string(number);
}

std::string queue_name_from_human(std::string_view human) {
    std::string out;
    bool pending_gap = false;
    for (unsigned char c : human) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_';
        if (!keep || c == '_') {
            pending_gap = true;
            continue;
        }
        if (pending_gap && !out.empty()) out.push_back('_');
        pending_gap = false;
        out.push_back(static_cast<char>(c));
        if (out.size() >= 120) break;
    }
    if (out.empty()) return "Printer";
    return out;
}

}  // namespace hostops::printing::detail
