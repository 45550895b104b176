/*
 * Turns each printing record into a JSON object by copying its fields one by one, for the probe to
 * print. Values the service may not know go out as null with their key kept, so a reader finds the
 * same keys in every record of a kind. Enum states go out as their integer values, so renumbering
 * an enum changes the output.
 */
#include "probe_json.hpp"

namespace hostops_probe {

namespace {

// Both branches build a json value because the conditional operator needs one common type.
template <typename T>
nlohmann::json optional(const std::optional<T>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json to_json(const hostops::printing::PrintQueue& q) {
    // Stays null when the queue has no supply list, whereas a list with no entries becomes [].
    nlohmann::json supplies = nullptr;
    if (q.supplies) {
        supplies = nlohmann::json::array();
        for (const auto& s : *q.supplies) {
            supplies.push_back({{"name", s.name},
                                {"color", optional(s.color)},
                                {"level", s.level ? nlohmann::json(static_cast<int>(*s.level)) : nlohmann::json(nullptr)}});
        }
    }
    return {{"name", q.name},
            {"state", static_cast<int>(q.state)},
            {"accepting", q.accepting},
            {"is_default", q.is_default},
            {"responded", q.responded},
            {"state_reasons", q.state_reasons},
            {"supplies", supplies}};
}

nlohmann::json to_json(const hostops::printing::PrintJob& j) {
    // Computed by the record, so it is called once and kept for both the test and the value.
    const auto percent = j.progress_percent();
    return {{"id", j.id},
            {"queue", j.queue},
            {"user", j.user},
            {"submitted", j.submitted},
            {"title", optional(j.title)},
            {"state", static_cast<int>(j.state)},
            {"state_reasons", j.state_reasons},
            {"pages_done", optional(j.pages_done)},
            {"pages_total", optional(j.pages_total)},
            {"size_bytes", j.size_bytes},
            {"progress_percent", percent ? nlohmann::json(static_cast<int>(*percent)) : nlohmann::json(nullptr)}};
}

nlohmann::json to_json(const hostops::printing::ScannerDevice& s) { return {{"id", s.id}, {"name", s.name}}; }

nlohmann::json to_json(const hostops::printing::DiscoveredPrinter& p) {
    return {{"uri", p.uri}, {"name", p.name}, {"location", optional(p.location)}};
}

}  // namespace hostops_probe
