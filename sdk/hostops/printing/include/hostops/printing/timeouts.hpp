#pragma once

// How long a call waits on the print server before it gives up. The first four limits count
// waits without progress: a call fails with `kServerSilent` once the server has said nothing for
// that long. It ends about a second after its limit, since the print library first waits a
// second of its own for the server to take the request. A server that never falls silent (one
// that sends a byte a second, or an answer without end) is cut off by the bounds on the call as
// a whole: its duration from the start of the connection, and the bytes it may take in.

#include <chrono>
#include <cstddef>
#include <string_view>

namespace hostops::printing {

struct Timeouts {
    std::chrono::milliseconds connect{3000};  // opening the connection
    std::chrono::milliseconds status{5000};   // a status request (queues, jobs) and its answer
    std::chrono::milliseconds change{15000};  // a change (preferred printer, pause, cancel, ...)
    std::chrono::milliseconds upload{30000};  // sending a document, and the answer to it

    // Each call as a whole, however steadily the server keeps talking.
    std::chrono::milliseconds status_call{10000};
    std::chrono::milliseconds change_call{30000};
    std::chrono::milliseconds upload_call{600000};  // a large document on a slow network
    // The most one call takes in from the server; far above the answer of a server with
    // thousands of jobs.
    std::size_t answer_bytes = std::size_t{16} << 20;
};

inline constexpr std::string_view kServerSilent = "The print server did not answer";
inline constexpr std::string_view kServerTooSlow = "The print server took too long to answer";
inline constexpr std::string_view kAnswerTooLarge = "The print server's answer was too large";

// The time-outs in force for the whole process; tests make them shorter.
Timeouts timeouts();
void set_timeouts(const Timeouts& timeouts);

}  // namespace hostops::printing
