#pragma once

// One connection to the print server per operation, with the request helpers every operation
// shares. Nothing here ever asks for a password: a request that needs one fails.

#include <cups/cups.h>

#include <memory>
#include <string>
#include <string_view>

#include "hostops/printing/printing.hpp"

namespace hostops::printing::detail {

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

struct HttpDeleter {
    void operator()(http_t* http) const { httpClose(http); }
};
using HttpPtr = std::unique_ptr<http_t, HttpDeleter>;

class CupsSession {
public:
    static Result<CupsSession> open();

    // "ipp://localhost/printers/NAME" with NAME escaped.
    static std::string printer_uri(std::string_view queue);
    static std::string job_uri(int number);

    // A new request with the operation, charset, language and requesting-user-name filled in.
    static IppPtr request(ipp_op_t op);

    // Sends the request to resource and gives the answer, or the server's failure.
    Result<IppPtr> send(IppPtr request, const char* resource = "/");
    Result<IppPtr> send_admin(IppPtr request) { return send(std::move(request), "/admin/"); }
    // Sends with a document read from fd.
    Result<IppPtr> send_with_document(IppPtr request, const char* resource, int fd);

    http_t* http() const { return http_.get(); }

private:
    explicit CupsSession(HttpPtr http) : http_(std::move(http)) {}
    HttpPtr http_;
};

// Makes the calling thread's print client library refuse every password prompt.
void refuse_password_prompts();

}  // namespace hostops::printing::detail
