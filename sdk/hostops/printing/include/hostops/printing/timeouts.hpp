#pragma once

// How long a call waits on the print server before it gives up. Every wait is one without
// progress: a large document that keeps moving may take as long as it needs. A call that gives
// up fails with `server_silent` as its failure text.

#include <chrono>
#include <string_view>

namespace hostops::printing {

struct Timeouts {
    std::chrono::milliseconds connect{3000};  // opening the connection
    std::chrono::milliseconds status{3000};   // a status request or a change, and its answer
    std::chrono::milliseconds upload{30000};  // sending a document, and the answer to it
};

inline constexpr std::string_view server_silent = "The print server did not answer";

// The time-outs in force for the whole process; tests make them shorter.
Timeouts timeouts();
void set_timeouts(const Timeouts& timeouts);

}  // namespace hostops::printing
