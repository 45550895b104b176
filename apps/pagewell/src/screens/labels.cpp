#include "screens/labels.hpp"

#include <cstdint>
#include <optional>

namespace pagewell::screens {

namespace {

using hostops::printing::QueueState;

// White space as Unicode defines it (the White_Space property).
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length of the well-formed UTF-8 sequence at `at` and its code point; a malformed byte is
// taken alone and never counts as white space.
std::size_t decode_at(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        code = 0xFFFD;
        return 1;
    }
    if (at + length > text.size()) {
        code = 0xFFFD;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            code = 0xFFFD;
            return 1;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        code = 0xFFFD;
        return 1;
    }
    code = value;
    return length;
}

}  // namespace

std::vector<std::string> failed_areas(const surface::DeviceSnapshot& snapshot, bool printers, bool documents,
                                      bool scanners) {
    std::vector<std::string> areas;
    if (printers && !snapshot.queues) areas.emplace_back("printers");
    if (documents && !snapshot.jobs) areas.emplace_back("documents");
    if (scanners && !snapshot.scanners) areas.emplace_back("scanners");
    return areas;
}

std::string printer_status_label(const surface::PrintQueue& queue) {
    switch (queue.state) {
        case QueueState::Ready: return queue.accepting ? "Ready" : "Not accepting new documents";
        case QueueState::Printing: return "Printing";
        case QueueState::Paused: return "Paused";
        case QueueState::Unreachable: return "Cannot reach this printer";
    }
    // A state byte outside the four the service defines; no record of ours makes one.
    return "Cannot reach this printer";
}

std::string display_name(std::string_view name) {
    std::string shown;
    bool pending_space = false;
    std::size_t at = 0;
    while (at < name.size()) {
        char32_t code = 0;
        const std::size_t length = decode_at(name, at, code);
        if (code == U'_' || code == U'-' || is_white_space(code)) {
            pending_space = !shown.empty();
        } else {
            if (pending_space) shown += ' ';
            pending_space = false;
            shown.append(name.substr(at, length));
        }
        at += length;
    }
    return shown;
}

std::string job_title(const surface::PrintJob& job) {
    if (job.title) return *job.title;
    const std::size_t dash = job.id.rfind('-');
    const std::string_view number =
        dash == std::string::npos ? std::string_view(job.id) : std::string_view(job.id).substr(dash + 1);
    return "Document " + std::string(number);
}

}  // namespace pagewell::screens
