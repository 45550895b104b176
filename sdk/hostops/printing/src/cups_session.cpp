#include "cups_session.hpp"

namespace hostops::printing::detail {

namespace {

// The library calls this when the server asks for credentials. No password is ever asked for,
// stored or logged: the request then fails as not authorised instead of waiting on a prompt.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

Result<IppPtr> check(ipp_t* answer) {
    IppPtr owned(answer);
    const ipp_status_t status = cupsLastError();
    if (!owned || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const char* text = cupsLastErrorString();
        return std::unexpected(std::string(ippErrorString(status)) + ": " + (text ? text : ""));
    }
    return owned;
}

}  // namespace

void refuse_password_prompts() { cupsSetPasswordCB2(no_password, nullptr); }

Result<CupsSession> CupsSession::open() {
    refuse_password_prompts();
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
    if (!http) return std::unexpected(std::string("cannot reach the print server: ") + cupsLastErrorString());
    return CupsSession(HttpPtr(http));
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

Result<IppPtr> CupsSession::send(IppPtr request, const char* resource) {
    refuse_password_prompts();
    return check(cupsDoRequest(http_.get(), request.release(), resource));
}

Result<IppPtr> CupsSession::send_with_document(IppPtr request, const char* resource, int fd) {
    refuse_password_prompts();
    // The library frees the request.
    return check(cupsDoIORequest(http_.get(), request.release(), resource, fd, -1));
}

}  // namespace hostops::printing::detail
