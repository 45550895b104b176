#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cups/http.h>

#include <strings.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <set>

#include "cups_ops.hpp"
#include "cups_session.hpp"
#include "handles/unique_fd.hpp"
#include "ipp_records.hpp"
#include "names.hpp"
#include "uri.hpp"

namespace hostops::printing::detail {

namespace {

constexpr const char* kJobAttributes[] = {
    "job-id",          "job-printer-uri",           "job-name",         "job-originating-user-name",
    "job-state",       "job-state-reasons",         "time-at-creation", "job-k-octets",
    "job-impressions", "job-impressions-completed", "job-media-sheets", "job-media-sheets-completed",
};

// Finds the job and checks it belongs to the queue its id names.
Result<int> job_state_of(CupsSession& session, const JobRef& ref) {
    auto req = CupsSession::request(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 CupsSession::job_uri(ref.number).c_str());
    static const char* wanted[] = {"job-state", "job-printer-uri"};
    ippAddStrings(req.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    auto answer = session.send(std::move(req));
    if (!answer) return std::unexpected(answer.error());
    ipp_attribute_t* printer = ippFindAttribute(answer->get(), "job-printer-uri", IPP_TAG_URI);
    const auto queue = queue_from_printer_uri(printer ? ippGetString(printer, 0, nullptr) : nullptr);
    // Queue names are compared without case, as the server does.
    if (!queue || queue->size() != ref.queue.size() || strcasecmp(queue->c_str(), ref.queue.c_str()) != 0) {
        return std::unexpected("no such job on that queue");
    }
    ipp_attribute_t* state = ippFindAttribute(answer->get(), "job-state", IPP_TAG_ENUM);
    if (!state) return std::unexpected("the print server did not report the job's state");
    return ippGetInteger(state, 0);
}

// Far more than the history shows, and few enough to stay quick on a server that keeps every
// job it ever printed.
constexpr int kFinishedJobsListed = 500;

Status job_operation(std::string_view job_id, ipp_op_t op_for_held, ipp_op_t op_otherwise) {
    const auto ref = parse_job_id(job_id);
    if (!ref) return std::unexpected("malformed job id");
    auto session = CupsSession::open(Wait::Change);
    if (!session) return std::unexpected(session.error());
    auto state = job_state_of(*session, *ref);
    if (!state) return std::unexpected(state.error());
    const ipp_op_t op = *state == IPP_JSTATE_HELD ? op_for_held : op_otherwise;
    auto req = CupsSession::request(op);
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 CupsSession::job_uri(ref->number).c_str());
    auto answer = session->send(std::move(req), "/jobs/");
    if (!answer) return std::unexpected(answer.error());
    return {};
}

// The jobs that `which` selects, at most `limit` of them (0: all).
Result<std::vector<PrintJob>> job_listing(CupsSession& session, const char* which, int limit) {
    auto req = CupsSession::request(IPP_OP_GET_JOBS);
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, which);
    if (limit > 0) ippAddInteger(req.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", limit);
    ippAddStrings(req.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kJobAttributes)), nullptr, kJobAttributes);
    auto answer = session.send_listing(std::move(req));
    if (!answer) return std::unexpected(answer.error());
    if (!*answer) return std::vector<PrintJob>{};
    return jobs_from_answer(answer->get(), std::time(nullptr));
}

}  // namespace

Result<std::vector<PrintJob>> cups_jobs() {
    auto session = CupsSession::open();
    if (!session) return std::unexpected(session.error());
    // Asked in two parts, since a server may cut a listing of every job short and would drop the
    // newest: every job not finished yet, then the most recently finished ones.
    auto active = job_listing(*session, "not-completed", 0);
    if (!active) return std::unexpected(active.error());
    auto finished = job_listing(*session, "completed", kFinishedJobsListed);
    if (!finished) return std::unexpected(finished.error());
    // A job that finished between the two questions is in both answers; the later one holds.
    std::set<std::string> finished_ids;
    for (const PrintJob& job : *finished) finished_ids.insert(job.id);
    std::erase_if(*active, [&](const PrintJob& job) { return finished_ids.contains(job.id); });
    // The server picks the finished jobs by when they finished; they are listed newest first.
    std::ranges::sort(*finished, std::ranges::greater{}, [](const PrintJob& job) {
        const auto ref = parse_job_id(job.id);
        return ref ? ref->number : 0;
    });
    active->insert(active->end(), std::make_move_iterator(finished->begin()), std::make_move_iterator(finished->end()));
    return active;
}

Status cups_cancel_job(std::string_view job_id) {
    return job_operation(job_id, IPP_OP_CANCEL_JOB, IPP_OP_CANCEL_JOB);
}

Status cups_retry_job(std::string_view job_id) {
    return job_operation(job_id, IPP_OP_RELEASE_JOB, IPP_OP_RESTART_JOB);
}

Status cups_print_document(std::string_view queue, const std::filesystem::path& file, std::uint16_t copies,
                           bool two_sided) {
    if (!valid_queue_name(queue)) return std::unexpected("malformed queue name");
    if (copies < 1 || copies > 99) return std::unexpected("copies must be 1 to 99");
    // Opened without blocking and checked on the open descriptor, so a FIFO or a device put in
    // the file's place can neither hang the call nor be sent.
    const handles::UniqueFd in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!in) return std::unexpected("cannot open the document");
    struct stat st{};
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::unexpected("the document is not a regular file");
    const int flags = ::fcntl(in.get(), F_GETFL);
    if (flags >= 0) ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK);

    auto session = CupsSession::open(Wait::Upload);
    if (!session) return std::unexpected(session.error());
    const std::string uri = CupsSession::printer_uri(queue);
    auto req = CupsSession::request(IPP_OP_PRINT_JOB);
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    const std::string title = file.filename().string();
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "application/octet-stream");
    ippAddInteger(req.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", copies);
    ippAddString(req.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "sides", nullptr,
                 two_sided ? "two-sided-long-edge" : "one-sided");

    // Sent to the queue's own path, as our URI wrote it.
    const std::optional<UriParts> parts = split_uri(uri, Decoding::None);
    if (!parts) return std::unexpected("malformed queue name");
    auto answer = session->send_with_document(std::move(req), parts->resource.c_str(), in.get());
    if (!answer) return std::unexpected(answer.error());
    return {};
}

}  // namespace hostops::printing::detail
