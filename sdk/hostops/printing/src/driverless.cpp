#include <cups/http.h>
#include <strings.h>

#include <algorithm>
#include <set>

#include "cups_ops.hpp"
#include "cups_session.hpp"
#include "names.hpp"
#include "uri.hpp"

namespace hostops::printing::detail {

namespace {

// How long the print server may look for printers on the network. Its search ends by itself
// once every printer has answered, commonly in two seconds, and reports nothing before that. A
// printer that answered a moment ago, or whose answer was lost, answers only when the question
// is repeated, seconds later; a search cut short then finds nothing at all. The bound only
// matters when something never answers.
constexpr int kDiscoverySeconds = 15;

// The human name of a printer announced as "NAME._ipps._tcp.DOMAIN".
std::optional<std::string> service_name(const std::string& host) {
    const auto at = host.find("._ipp");
    if (at == std::string::npos || at == 0) return std::nullopt;
    return host.substr(0, at);
}

struct ExistingQueues {
    std::set<std::string> device_uris;
    std::vector<std::string> names;
};

Result<ExistingQueues> existing_queues(CupsSession& session) {
    auto req = CupsSession::request(IPP_OP_CUPS_GET_PRINTERS);
    static const char* wanted[] = {"printer-name", "device-uri"};
    ippAddStrings(req.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    auto answer = session.send_listing(std::move(req));
    if (!answer) return std::unexpected(answer.error());
    ExistingQueues out;
    if (!*answer) return out;
    for (ipp_attribute_t* a = ippFirstAttribute(answer->get()); a; a = ippNextAttribute(answer->get())) {
        const char* name = ippGetName(a);
        if (!name) continue;
        if (std::string_view(name) == "printer-name") out.names.emplace_back(ippGetString(a, 0, nullptr));
        if (std::string_view(name) == "device-uri") out.device_uris.emplace(ippGetString(a, 0, nullptr));
    }
    return out;
}

bool name_taken(const std::vector<std::string>& names, const std::string& candidate) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return n.size() == candidate.size() && strcasecmp(n.c_str(), candidate.c_str()) == 0;
    });
}

}  // namespace

Result<std::vector<DiscoveredPrinter>> cups_discover_driverless() {
    auto session = CupsSession::open();
    if (!session) return std::unexpected(session.error());
    auto existing = existing_queues(*session);
    if (!existing) return std::unexpected(existing.error());

    // The server's own DNS-SD enumeration, through its driverless device listing.
    auto req = CupsSession::request(IPP_OP_CUPS_GET_DEVICES);
    ippAddInteger(req.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "timeout", kDiscoverySeconds);
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "include-schemes", nullptr, "driverless");
    session->wait_at_most(std::chrono::seconds(kDiscoverySeconds) + timeouts().status);
    auto answer = session->send_listing(std::move(req));
    if (!answer) return std::unexpected(answer.error());
    std::vector<DiscoveredPrinter> out;
    if (!*answer) return out;
    std::set<std::string> seen;
    std::string uri, info, location;
    const auto flush = [&] {
        if (uri.empty()) return;
        const auto parts = split_uri(uri);
        if (parts && parts->scheme == "ipps" && !existing->device_uris.contains(uri) && seen.insert(uri).second) {
            DiscoveredPrinter p;
            p.uri = uri;
            p.name = service_name(parts->host).value_or(info.empty() ? parts->host : info);
            if (!location.empty()) p.location = location;
            out.push_back(std::move(p));
        }
        uri.clear();
        info.clear();
        location.clear();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(answer->get()); a; a = ippNextAttribute(answer->get())) {
        const char* name = ippGetName(a);
        if (!name) {
            flush();
            continue;
        }
        const char* value = ippGetString(a, 0, nullptr);
        const std::string_view n(name);
        if (n == "device-uri" && value) uri = value;
        if (n == "device-info" && value) info = value;
        if (n == "device-location" && value) location = value;
    }
    flush();
    return out;
}

Status cups_add_driverless(std::string_view uri_text, std::string_view human) {
    if (!free_of_controls(uri_text) || !free_of_controls(human) || uri_text.size() > HTTP_MAX_URI - 1) {
        return std::unexpected("malformed printer address or name");
    }
    const std::string uri(uri_text);
    const auto parts = split_uri(uri);
    if (!parts || parts->scheme != "ipps" || parts->host.empty()) {
        return std::unexpected("only ipps printer addresses can be added");
    }
    auto session = CupsSession::open();
    if (!session) return std::unexpected(session.error());
    auto existing = existing_queues(*session);
    if (!existing) return std::unexpected(existing.error());

    // A queue of the same name is never replaced: the next free name with a number is used.
    const std::string base = queue_name_from_human(human);
    std::string name = base;
    for (int n = 2; name_taken(existing->names, name); ++n) {
        if (n > 99) return std::unexpected("no free queue name");
        name = base + "_" + std::to_string(n);
    }

    auto req = CupsSession::request(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 CupsSession::printer_uri(name).c_str());
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "ppd-name", nullptr, "everywhere");
    ippAddString(req.get(), IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, uri.c_str());
    const std::string info(human);
    if (!info.empty()) ippAddString(req.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, info.c_str());
    ippAddBoolean(req.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(req.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    // Making the driver asks the printer itself, which can take a while.
    session->wait_at_most(std::chrono::seconds(60));
    auto answer = session->send_admin(std::move(req));
    if (!answer) return std::unexpected(answer.error());
    return {};
}

}  // namespace hostops::printing::detail
