#pragma once

// Queue names, job ids and scanner ids come from the action system and from the network, so
// they are checked before they reach a request.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostops::printing::detail {

// No NUL, no control character (C0 or DEL).
bool free_of_controls(std::string_view text);
// A name the print server could hold: 1 to 127 bytes, no controls, no "/" (it would change the
// request's path).
bool valid_queue_name(std::string_view name);
bool valid_scanner_id(std::string_view id);

struct JobRef {
    std::string queue;
    int number = 0;
};
// "QUEUE-NUMBER", split at the last "-".
std::optional<JobRef> parse_job_id(std::string_view id);
std::string make_job_id(std::string_view queue, int number);

// A queue name made from a printer's human name: ASCII letters, digits, "-", "." and "_", with
// every other run of characters turned into one "_"; "Printer" when nothing is left.
std::string queue_name_from_human(std::string_view human);

}  // namespace hostops::printing::detail
