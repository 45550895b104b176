#pragma once

// How long a call waits on the print server before it gives up. Every wait is one without
// progress: a large document that keeps moving may take as long as it needs. A call that gives
// up fails with `kServerSilent` as its failure text; it ends about a second after its limit,
// since the print library first waits a second of its own for the server to take the request.

#include <chrono>
#include <string_view>

namespace hostops::printing {

struct Timeouts {
    std::chrono::milliseconds connect{3000};  // opening the connection
    std::chrono::milliseconds status{5000};   // a status request (queues, jobs) and its answer
    std::chrono::milliseconds change{15000};  // a change (preferred printer, pause, cancel, ...)
    std::chrono::milliseconds upload{30000};  // sending a document, and the answer to it
};

inline constexpr std::string_view kServerSilent = "The print server did not answer";

// The time-outs in force for the whole process; tests make them shorter.
Timeouts timeouts();
void set_timeouts(const Timeouts& timeouts);

}  // namespace hostops::printing
