#pragma once

// Bounds one call on a print server connection as a whole. The print library's own time-out
// counts only silence, so a server that sends a byte a second, or an answer that never ends,
// would hold the call (and the memory of its answer) for ever. Past the call's deadline, or once
// more than its byte limit has arrived, a watch thread shuts the connection down for reading:
// whatever the library is waiting on ends at once, as if the server had closed, and the call
// fails. The watch thread runs only while some call is bounded.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace hostops::printing::detail {

class CallBound {
public:
    using Clock = std::chrono::steady_clock;

    // Bounds the connection on `socket` (the print library's, already connected). When the
    // watch cannot start, the call keeps only its silence limit.
    CallBound(int socket, Clock::time_point deadline, std::size_t max_bytes);
    ~CallBound();
    CallBound(const CallBound&) = delete;
    CallBound& operator=(const CallBound&) = delete;

    // For a request the server itself takes long over; the deadline only ever moves later.
    void extend_to(Clock::time_point deadline);

    // The failure text once the bound has cut the connection off (kServerTooSlow or
    // kAnswerTooLarge), else absent.
    std::optional<std::string_view> cut_off() const;

    struct Entry;

private:
    std::shared_ptr<Entry> entry_;
};

}  // namespace hostops::printing::detail
