#pragma once

// Reading the print server's answers into the service's records. Pure: the tests feed them
// answers built in memory.

#include <cups/ipp.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "hostops/printing/records.hpp"

namespace hostops::printing::detail {

struct QueueEntry {
    PrintQueue queue;
    std::string device_uri;
    int ipp_state = IPP_PSTATE_IDLE;  // printer-state as the server sent it
};

// Supplies from marker-names, marker-colors and marker-levels; absent without marker-names.
std::optional<std::vector<SupplyLevel>> supplies_from(ipp_t* attrs);
// One entry per printer group of a printer list answer; default_name marks the default.
std::vector<QueueEntry> queues_from_answer(ipp_t* answer, const std::optional<std::string>& default_name);
// Whether the reasons say the device did not answer (offline, connecting, timed out).
bool reasons_say_unreachable(const std::vector<std::string>& reasons);

// A stopped printer reads as paused even when it did not answer; only a running one that did
// not answer reads as unreachable.
QueueState queue_state_from_ipp(int ipp_printer_state, bool responded);
JobState job_state_from_ipp(int ipp_job_state);
// "today", "yesterday", or a date such as "3 March 2025", in local time.
std::string submitted_text(std::time_t when, std::time_t now);
std::vector<PrintJob> jobs_from_answer(ipp_t* answer, std::time_t now);

// The queue name at the end of a printer URI (".../printers/NAME"), decoded.
std::optional<std::string> queue_from_printer_uri(const char* uri);

}  // namespace hostops::printing::detail
