#include "cups_session.hpp"

#include <atomic>
#include <string>

namespace hostops::printing::detail {

namespace {

// The library calls this when the server asks for credentials. No password is ever asked for,
// stored or logged: the request then fails as not authorised instead of waiting on a prompt.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

constexpr double kAfterGivingUp = 0.05;  // seconds

// The library calls this each time a wait on the connection passed its time-out without progress.
int give_up(http_t* http, void* data) {
    static_cast<SilenceWatch*>(data)->timed_out = true;
    // After a stalled upload the library still waits for an answer; that wait is cut short, so
    // the whole call ends one silence after the server stopped.
    httpSetTimeout(http, kAfterGivingUp, give_up, data);
    return 0;  // end the request now
}

struct TimeoutsSetting {
    std::atomic<std::chrono::milliseconds::rep> connect{Timeouts{}.connect.count()};
    std::atomic<std::chrono::milliseconds::rep> status{Timeouts{}.status.count()};
    std::atomic<std::chrono::milliseconds::rep> change{Timeouts{}.change.count()};
    std::atomic<std::chrono::milliseconds::rep> upload{Timeouts{}.upload.count()};
    std::atomic<std::chrono::milliseconds::rep> status_call{Timeouts{}.status_call.count()};
    std::atomic<std::chrono::milliseconds::rep> change_call{Timeouts{}.change_call.count()};
    std::atomic<std::chrono::milliseconds::rep> upload_call{Timeouts{}.upload_call.count()};
    std::atomic<std::size_t> answer_bytes{Timeouts{}.answer_bytes};
};

TimeoutsSetting& setting() {
    static TimeoutsSetting s;
    return s;
}

}  // namespace

}  // namespace hostops::printing::detail

namespace hostops::printing {

Timeouts timeouts() {
    auto& s = detail::setting();
    using std::chrono::milliseconds;
    return Timeouts{milliseconds(s.connect.load()),     milliseconds(s.status.load()),
                    milliseconds(s.change.load()),      milliseconds(s.upload.load()),
                    milliseconds(s.status_call.load()), milliseconds(s.change_call.load()),
                    milliseconds(s.upload_call.load()), s.answer_bytes.load()};
}

void set_timeouts(const Timeouts& timeouts) {
    auto& s = detail::setting();
    s.connect.store(timeouts.connect.count());
    s.status.store(timeouts.status.count());
    s.change.store(timeouts.change.count());
    s.upload.store(timeouts.upload.count());
    s.status_call.store(timeouts.status_call.count());
    s.change_call.store(timeouts.change_call.count());
    s.upload_call.store(timeouts.upload_call.count());
    s.answer_bytes.store(timeouts.answer_bytes);
}

}  // namespace hostops::printing

namespace hostops::printing::detail {

void refuse_password_prompts() { cupsSetPasswordCB2(no_password, nullptr); }

void give_up_after(http_t* http, std::chrono::milliseconds limit, SilenceWatch* watch) {
    httpSetTimeout(http, std::chrono::duration<double>(limit).count(), give_up, watch);
}

Result<CupsSession> CupsSession::open(Wait wait) {
    refuse_password_prompts();
    const Timeouts limits = timeouts();
    const auto started = std::chrono::steady_clock::now();
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                static_cast<int>(limits.connect.count()), nullptr);
    if (!http) {
        if (std::chrono::steady_clock::now() - started >= limits.connect) {
            return std::unexpected(std::string(kServerSilent));
        }
        return std::unexpected(std::string("cannot reach the print server: ") + cupsLastErrorString());
    }
    HttpPtr owned(http);
    auto watch = std::make_unique<SilenceWatch>();
    const std::chrono::milliseconds limit = wait == Wait::Upload   ? limits.upload
                                            : wait == Wait::Change ? limits.change
                                                                   : limits.status;
    give_up_after(http, limit, watch.get());
    const std::chrono::milliseconds call = wait == Wait::Upload   ? limits.upload_call
                                           : wait == Wait::Change ? limits.change_call
                                                                  : limits.status_call;
    auto bound = std::make_unique<CallBound>(httpGetFd(http), started + call, limits.answer_bytes);
    return CupsSession(std::move(owned), std::move(watch), std::move(bound));
}

void CupsSession::wait_at_most(std::chrono::milliseconds limit) {
    give_up_after(http_.get(), limit, watch_.get());
    bound_->extend_to(std::chrono::steady_clock::now() + limit + timeouts().status_call);
}

std::optional<std::string> CupsSession::ended() const {
    if (const auto cut = bound_->cut_off()) return std::string(*cut);
    if (watch_->timed_out) return std::string(kServerSilent);
    return std::nullopt;
}

std::string CupsSession::printer_uri(std::string_view queue) {
    const std::string name(queue);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.c_str());
    return uri;
}

std::string CupsSession::job_uri(int number) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d",
                     number);
    return uri;
}

IppPtr CupsSession::request(ipp_op_t op) {
    IppPtr req(ippNewRequest(op));
    ippAddString(req.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return req;
}

Result<IppPtr> CupsSession::check(ipp_t* answer) {
    IppPtr owned(answer);
    const ipp_status_t status = cupsLastError();
    if (!owned || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // Given up or cut off mid-request, the connection can carry nothing more (send refuses).
        if (auto why = ended()) return std::unexpected(std::move(*why));
        const char* text = cupsLastErrorString();
        return std::unexpected(std::string(ippErrorString(status)) + ": " + (text ? text : ""));
    }
    return owned;
}

Result<IppPtr> CupsSession::send(IppPtr request, const char* resource) {
    refuse_password_prompts();
    if (auto why = ended()) return std::unexpected(std::move(*why));
    return check(cupsDoRequest(http_.get(), request.release(), resource));
}

Result<IppPtr> CupsSession::send_listing(IppPtr request) {
    Result<IppPtr> answer = send(std::move(request));
    if (!answer && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return IppPtr{};
    return answer;
}

Result<IppPtr> CupsSession::send_with_document(IppPtr request, const char* resource, int fd) {
    refuse_password_prompts();
    if (auto why = ended()) return std::unexpected(std::move(*why));
    // The library frees the request.
    return check(cupsDoIORequest(http_.get(), request.release(), resource, fd, -1));
}

}  // namespace hostops::printing::detail
