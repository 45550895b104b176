/*
 * Lists the print server's queues and changes their state over IPP. A listing merges two sources:
 * the server's own records, and a short direct query to each queue whose device has a plain IPP
 * address, which can correct whether the printer responds and fill in missing supply levels.
 * Changes go through one helper that checks the name, opens a session of its own and sends a
 * single operation. A failed listing request fails the whole call, whereas a failed default lookup
 * or device query only leaves its part of the result out or marks the printer as not responding.
 */
#include <cups/http.h>

#include <algorithm>
#include <future>

#include "cups_ops.hpp"
#include "cups_session.hpp"
#include "ipp_records.hpp"
#include "names.hpp"
#include "uri.hpp"

namespace hostops::printing::detail {

namespace {

constexpr const char* kPrinterAttributes[] = {
    "printer-name",   "printer-state",  "printer-state-reasons", "printer-is-accepting-jobs",
    "marker-names",   "marker-colors",  "marker-levels",         "device-uri",
};

// Limits the connection attempt and, separately, each silence afterwards; twice this, 5000 ms,
// bounds the whole exchange with a device.
constexpr int kDeviceCheckTimeoutMs = 2500;

// Any failure counts as having no default, so a listing still succeeds without one.
std::optional<std::string> server_default(CupsSession& session) {
    auto req = CupsSession::request(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    auto answer = session.send(std::move(req));
    if (!answer) return std::nullopt;  // no default set
    ipp_attribute_t* name = ippFindAttribute(answer->get(), "printer-name", IPP_TAG_NAME);
    if (!name) return std::nullopt;
    return std::string(ippGetString(name, 0, nullptr));
}

// What a device that was actually asked had to say. `supplies` is filled only when the device
// accepted the request.
struct DeviceAnswer {
    bool responded = false;
    std::optional<std::vector<SupplyLevel>> supplies;
};

// A short status request straight to an IPP device: does it answer, and what supplies does it
// report. Service names (DNS-SD "._tcp" hosts) are left to the server's reasons.
std::optional<DeviceAnswer> ask_device(const std::string& device_uri) {
    const std::optional<UriParts> parts = split_uri(device_uri);
    if (!parts) return std::nullopt;
    const std::string_view s(parts->scheme);
    // Absent means "not asked", which callers must keep apart from an answer with `responded`
    // false. A USB address or a host like "Office._ipp._tcp.local" ends here, and the server's
    // view of that queue then stands.
    if ((s != "ipp" && s != "ipps") || parts->host.find("._tcp") != std::string::npos) return std::nullopt;
    refuse_password_prompts();
    DeviceAnswer out;
    // Taken before connecting, so that time spent on the connection counts against the overall
    // deadline: a connection made after 2000 ms leaves 3000 ms for the rest.
    const auto started = std::chrono::steady_clock::now();
    HttpPtr http(httpConnect2(parts->host.c_str(), parts->port, nullptr, AF_UNSPEC,
                              s == "ipps" ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, 1,
                              kDeviceCheckTimeoutMs, nullptr));
    // The device was asked and could not be reached, so this returns a result with `responded`
    // still false, not an absent one.
    if (!http) return out;
    SilenceWatch watch;
    give_up_after(http.get(), std::chrono::milliseconds(kDeviceCheckTimeoutMs), &watch);
    // A printer is as untrusted as the server: it may keep talking too.
    const CallBound bound(httpGetFd(http.get()), started + std::chrono::milliseconds(2 * kDeviceCheckTimeoutMs),
                          timeouts().answer_bytes);
    ipp_t* req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, device_uri.c_str());
    static const char* wanted[] = {"printer-state", "marker-names", "marker-colors", "marker-levels"};
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    // `cupsDoRequest` frees the request whatever the outcome, which is why `req` is a raw pointer
    // and is not released here.
    IppPtr answer(cupsDoRequest(http.get(), req, parts->resource.c_str()));
    // IPP success codes are the lowest values, so anything above this last one is a refusal or an
    // error.
    if (!answer || ippGetStatusCode(answer.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // An answer that refuses the request is still an answer; one cut off is none.
        out.responded = answer != nullptr && !bound.cut_off();
        return out;
    }
    out.responded = true;
    out.supplies = supplies_from(answer.get());
    return out;
}

// Sends one operation that needs nothing but the queue's address. The name is checked before a
// session is opened, so a malformed one fails without contacting the server.
Status simple(ipp_op_t op, std::string_view queue, bool admin) {
    if (!valid_queue_name(queue)) return std::unexpected("malformed queue name");
    auto session = CupsSession::open(Wait::Change);
    if (!session) return std::unexpected(session.error());
    auto req = CupsSession::request(op);
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 CupsSession::printer_uri(queue).c_str());
    auto answer = admin ? session->send_admin(std::move(req)) : session->send(std::move(req));
    if (!answer) return std::unexpected(answer.error());
    return {};
}

}  // namespace

Result<std::vector<std::string>> cups_queue_names() {
    auto session = CupsSession::open();
    if (!session) return std::unexpected(session.error());
    auto req = CupsSession::request(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    auto answer = session->send_listing(std::move(req));
    if (!answer) return std::unexpected(answer.error());
    std::vector<std::string> names;
    // The request can succeed with no answer object, which means there are no queues; testing for
    // it here keeps the loop from dereferencing null.
    if (!*answer) return names;
    // The answer holds the attributes of all queues in one sequence, and the search resumes from
    // where the last match left off, so names come out in the server's order.
    for (ipp_attribute_t* a = ippFindAttribute(answer->get(), "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(answer->get(), "printer-name", IPP_TAG_NAME)) {
        names.emplace_back(ippGetString(a, 0, nullptr));
    }
    return names;
}

Result<std::vector<PrintQueue>> cups_queues() {
    auto session = CupsSession::open();
    if (!session) return std::unexpected(session.error());
    auto req = CupsSession::request(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(req.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kPrinterAttributes)), nullptr, kPrinterAttributes);
    auto answer = session->send_listing(std::move(req));
    if (!answer) return std::unexpected(answer.error());
    if (!*answer) return std::vector<PrintQueue>{};  // no queue at all
    auto entries = queues_from_answer(answer->get(), server_default(*session));

    // Devices are asked at the same time so one asleep printer does not delay the others.
    std::vector<std::future<std::optional<DeviceAnswer>>> checks;
    // `std::async` copies the address into the task, so the entries may be moved from below while
    // checks are still running.
    for (const auto& e : entries) checks.push_back(std::async(std::launch::async | std::launch::deferred, ask_device, e.device_uri));
    std::vector<PrintQueue> out;
    // `checks[i]` belongs to `entries[i]`, so collecting by index keeps the server's order however
    // the devices finish.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PrintQueue q = std::move(entries[i].queue);
        if (const auto device = checks[i].get()) {
            // The device can only turn this off: a queue already marked as not responding stays so
            // even if its printer answers. The state depends on this flag and is therefore worked
            // out again afterwards.
            q.responded = q.responded && device->responded;
            q.state = queue_state_from_ipp(entries[i].ipp_state, q.responded);
            // Levels reported by the server win; the device's own are used only where it gave
            // none.
            if (!q.supplies && device->supplies) q.supplies = device->supplies;
        }
        out.push_back(std::move(q));
    }
    return out;
}

Status cups_set_default(std::string_view queue) { return simple(IPP_OP_CUPS_SET_DEFAULT, queue, true); }

Status cups_set_enabled(std::string_view queue, bool enabled) {
    // Pausing is a single operation and does not tell the queue to refuse new documents.
    if (!enabled) return simple(IPP_OP_PAUSE_PRINTER, queue, true);
    // Resuming also opens the queue to new documents; both must take.
    if (auto resumed = simple(IPP_OP_RESUME_PRINTER, queue, true); !resumed) return resumed;
    // The resume is not undone when this second step fails, so the error says which half took
    // effect. Calling again with `enabled` true sends both operations anew.
    if (auto accepting = simple(IPP_OP_CUPS_ACCEPT_JOBS, queue, true); !accepting) {
        return std::unexpected("resumed but still not accepting documents: " + accepting.error());
    }
    return {};
}

}  // namespace hostops::printing::detail
