#pragma once

// One connection to the print server per operation, with the request helpers every operation
// shares. Nothing here ever asks for a password: a request that needs one fails.

#include <cups/cups.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "call_bound.hpp"
#include "handles/owned.hpp"
#include "hostops/printing/printing.hpp"
#include "hostops/printing/timeouts.hpp"

namespace hostops::printing::detail {

using IppPtr = handles::Owned<ipp_t, ippDelete>;
using HttpPtr = handles::Owned<http_t, httpClose>;

// Set on a connection so that a wait of `limit` without progress ends the request instead of
// going on; `timed_out` tells such an end from the server's own refusal.
struct SilenceWatch {
    bool timed_out = false;
};
void give_up_after(http_t* http, std::chrono::milliseconds limit, SilenceWatch* watch);

// What a call on a connection may wait without progress (Timeouts): a few seconds for a status
// request, longer for a change (the server may be busy with another), longest while a document
// is sent.
enum class Wait { Status, Change, Upload };

class CupsSession {
public:
    // Connects within the connect time-out; a server that does not take the connection in time
    // fails with `kServerSilent`. The whole operation on the session, from the connecting on, is
    // bounded by the call limit of its kind and the answer byte limit.
    static Result<CupsSession> open(Wait wait = Wait::Status);

    // "ipp://localhost/printers/NAME" with NAME escaped.
    static std::string printer_uri(std::string_view queue);
    static std::string job_uri(int number);

    // A new request with the operation, charset, language and requesting-user-name filled in.
    static IppPtr request(ipp_op_t op);

    // Sends the request to resource and gives the answer, or the server's failure.
    Result<IppPtr> send(IppPtr request, const char* resource = "/");
    Result<IppPtr> send_admin(IppPtr request) { return send(std::move(request), "/admin/"); }
    // For a listing: the server answers "not found" when it has nothing to list, which is no
    // failure; the answer is then null.
    Result<IppPtr> send_listing(IppPtr request);
    // Sends with a document read from fd.
    Result<IppPtr> send_with_document(IppPtr request, const char* resource, int fd);

    // For a request the server itself takes long over (it asks a printer, it searches the network):
    // it may be silent for up to `limit`, and the call's bound grows to match.
    void wait_at_most(std::chrono::milliseconds limit);

    http_t* http() const { return http_.get(); }

private:
    CupsSession(HttpPtr http, std::unique_ptr<SilenceWatch> watch, std::unique_ptr<CallBound> bound)
        : watch_(std::move(watch)), http_(std::move(http)), bound_(std::move(bound)) {}
    Result<IppPtr> check(ipp_t* answer);
    // Why the connection can carry nothing more, if it cannot.
    std::optional<std::string> ended() const;

    std::unique_ptr<SilenceWatch> watch_;  // its own allocation: the library keeps its address
    HttpPtr http_;
    std::unique_ptr<CallBound> bound_;  // released before the connection closes
};

// Makes the calling thread's print client library refuse every password prompt.
void refuse_password_prompts();

}  // namespace hostops::printing::detail
