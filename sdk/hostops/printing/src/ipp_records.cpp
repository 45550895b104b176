#include "ipp_records.hpp"

#include <cups/http.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "uri.hpp"

namespace hostops::printing::detail {

namespace {

std::vector<std::string> strings_of(ipp_attribute_t* attr) {
    std::vector<std::string> out;
    if (!attr) return out;
    for (int i = 0; i < ippGetCount(attr); ++i) {
        if (const char* s = ippGetString(attr, i, nullptr)) out.emplace_back(s);
    }
    return out;
}

std::optional<std::string> string_of(ipp_attribute_t* attr) {
    if (!attr || ippGetCount(attr) < 1) return std::nullopt;
    const char* s = ippGetString(attr, 0, nullptr);
    if (!s) return std::nullopt;
    return std::string(s);
}

std::optional<int> integer_of(ipp_attribute_t* attr) {
    if (!attr || ippGetCount(attr) < 1) return std::nullopt;
    const ipp_tag_t tag = ippGetValueTag(attr);
    if (tag != IPP_TAG_INTEGER && tag != IPP_TAG_ENUM) return std::nullopt;
    return ippGetInteger(attr, 0);
}

bool boolean_of(ipp_attribute_t* attr, bool fallback) {
    if (!attr || ippGetCount(attr) < 1 || ippGetValueTag(attr) != IPP_TAG_BOOLEAN) return fallback;
    return ippGetBoolean(attr, 0) != 0;
}

std::optional<std::uint32_t> counter_of(ipp_attribute_t* attr) {
    const auto v = integer_of(attr);
    if (!v || *v < 0) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

// Walks one group (a printer or a job) of a list answer: the attributes from `first` up to the
// separator. Lookups go through a small ipp_t copy so the same finders serve single answers.
template <typename Fn>
void for_each_group(ipp_t* answer, ipp_tag_t group, Fn&& fn) {
    ipp_attribute_t* attr = ippFirstAttribute(answer);
    while (attr) {
        while (attr && ippGetGroupTag(attr) != group) attr = ippNextAttribute(answer);
        if (!attr) break;
        ipp_t* one = ippNew();
        while (attr && ippGetGroupTag(attr) == group && ippGetName(attr)) {
            ippCopyAttribute(one, attr, 0);
            attr = ippNextAttribute(answer);
        }
        fn(one);
        ippDelete(one);
    }
}

ipp_attribute_t* find(ipp_t* attrs, const char* name) { return ippFindAttribute(attrs, name, IPP_TAG_ZERO); }

}  // namespace

std::optional<std::vector<SupplyLevel>> supplies_from(ipp_t* attrs) {
    ipp_attribute_t* names = find(attrs, "marker-names");
    if (!names) return std::nullopt;
    ipp_attribute_t* colors = find(attrs, "marker-colors");
    ipp_attribute_t* levels = find(attrs, "marker-levels");
    std::vector<SupplyLevel> out;
    for (int i = 0; i < ippGetCount(names); ++i) {
        SupplyLevel supply;
        const char* name = ippGetString(names, i, nullptr);
        supply.name = name ? name : "";
        if (colors && i < ippGetCount(colors)) {
            const char* color = ippGetString(colors, i, nullptr);
            if (color && color[0] == '#') supply.color = color;  // "none" and empty stay absent
        }
        if (levels && i < ippGetCount(levels) && ippGetValueTag(levels) == IPP_TAG_INTEGER) {
            const int level = ippGetInteger(levels, i);
            if (level >= 0) supply.level = static_cast<std::uint8_t>(std::min(level, 100));
        }
        out.push_back(std::move(supply));
    }
    return out;
}

bool reasons_say_unreachable(const std::vector<std::string>& reasons) {
    return std::any_of(reasons.begin(), reasons.end(), [](const std::string& r) {
        return r.starts_with("offline") || r.starts_with("connecting-to-device") ||
               r.find("timed-out") != std::string::npos || r.starts_with("timeout");
    });
}

std::vector<QueueEntry> queues_from_answer(ipp_t* answer, const std::optional<std::string>& default_name) {
    std::vector<QueueEntry> out;
    for_each_group(answer, IPP_TAG_PRINTER, [&](ipp_t* p) {
        QueueEntry entry;
        PrintQueue& q = entry.queue;
        const auto name = string_of(find(p, "printer-name"));
        if (!name) return;
        q.name = *name;
        for (auto& r : strings_of(find(p, "printer-state-reasons"))) {
            if (r != "none") q.state_reasons.push_back(std::move(r));
        }
        q.supplies = supplies_from(p);
        q.accepting = boolean_of(find(p, "printer-is-accepting-jobs"), true);
        q.is_default = default_name && *default_name == q.name;
        q.responded = !reasons_say_unreachable(q.state_reasons);
        entry.ipp_state = integer_of(find(p, "printer-state")).value_or(IPP_PSTATE_IDLE);
        q.state = queue_state_from_ipp(entry.ipp_state, q.responded);
        entry.device_uri = string_of(find(p, "device-uri")).value_or("");
        out.push_back(std::move(entry));
    });
    return out;
}

QueueState queue_state_from_ipp(int s, bool responded) {
    if (s == IPP_PSTATE_STOPPED) return QueueState::Paused;
    if (!responded) return QueueState::Unreachable;
    if (s == IPP_PSTATE_PROCESSING) return QueueState::Printing;
    return QueueState::Ready;
}

JobState job_state_from_ipp(int s) {
    switch (s) {
        case IPP_JSTATE_PENDING: return JobState::Waiting;
        case IPP_JSTATE_HELD: return JobState::NeedsAttention;
        case IPP_JSTATE_PROCESSING: return JobState::InProgress;
        case IPP_JSTATE_STOPPED: return JobState::NeedsAttention;
        case IPP_JSTATE_CANCELED: return JobState::Canceled;
        case IPP_JSTATE_ABORTED: return JobState::Failed;
        case IPP_JSTATE_COMPLETED: return JobState::Printed;
        default: return JobState::InProgress;
    }
}

std::string submitted_text(std::time_t when, std::time_t now) {
    std::tm w{};
    std::tm n{};
    if (!localtime_r(&when, &w) || !localtime_r(&now, &n)) return "";
    // The day before today, by the calendar rather than by 24 hours.
    std::tm y = n;
    y.tm_mday -= 1;
    y.tm_hour = 12;
    y.tm_isdst = -1;
    std::mktime(&y);
    const auto same_day = [](const std::tm& a, const std::tm& b) {
        return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
    };
    if (same_day(w, n)) return "today";
    if (same_day(w, y)) return "yesterday";
    static constexpr std::array<const char*, 12> kMonths = {
        "January", "February", "March", "April", "May", "June",
        "July", "August", "September", "October", "November", "December"};
    return std::to_string(w.tm_mday) + " " + kMonths[static_cast<std::size_t>(w.tm_mon) % 12] + " " +
           std::to_string(w.tm_year + 1900);
}

std::optional<std::string> queue_from_printer_uri(const char* uri) {
    if (!uri) return std::nullopt;
    const std::optional<UriParts> parts = split_uri(uri);
    if (!parts) return std::nullopt;
    const std::string_view path(parts->resource);
    for (std::string_view prefix : {"/printers/", "/classes/"}) {
        if (path.starts_with(prefix) && path.size() > prefix.size()) {
            return std::string(path.substr(prefix.size()));
        }
    }
    return std::nullopt;
}

std::vector<PrintJob> jobs_from_answer(ipp_t* answer, std::time_t now) {
    std::vector<PrintJob> out;
    for_each_group(answer, IPP_TAG_JOB, [&](ipp_t* j) {
        const auto number = integer_of(find(j, "job-id"));
        ipp_attribute_t* printer_uri = find(j, "job-printer-uri");
        const auto queue = queue_from_printer_uri(printer_uri ? ippGetString(printer_uri, 0, nullptr) : nullptr);
        if (!number || !queue) return;
        PrintJob job;
        job.queue = *queue;
        job.id = *queue + "-" + std::to_string(*number);
        job.user = string_of(find(j, "job-originating-user-name")).value_or("");
        job.title = string_of(find(j, "job-name"));
        job.state = job_state_from_ipp(integer_of(find(j, "job-state")).value_or(IPP_JSTATE_PENDING));
        for (auto& r : strings_of(find(j, "job-state-reasons"))) {
            if (r != "none") job.state_reasons.push_back(std::move(r));
        }
        if (const auto created = integer_of(find(j, "time-at-creation")); created && *created > 0) {
            job.submitted = submitted_text(static_cast<std::time_t>(*created), now);
        }
        if (const auto k = integer_of(find(j, "job-k-octets")); k && *k > 0) {
            job.size_bytes = static_cast<std::uint64_t>(*k) * 1024;
        }
        // Impressions where the server counted them, otherwise sheets.
        auto total = counter_of(find(j, "job-impressions"));
        auto done = counter_of(find(j, "job-impressions-completed"));
        if (!total || *total == 0) {
            if (const auto sheets = counter_of(find(j, "job-media-sheets")); sheets && *sheets > 0) {
                total = sheets;
                done = counter_of(find(j, "job-media-sheets-completed"));
            }
        }
        if (total && *total == 0) total.reset();
        // Once printed, the pages done are the whole document.
        if (!total && done && *done > 0 && job.state == JobState::Printed) total = done;
        job.pages_total = total;
        job.pages_done = done;
        out.push_back(std::move(job));
    });
    return out;
}

}  // namespace hostops::printing::detail
