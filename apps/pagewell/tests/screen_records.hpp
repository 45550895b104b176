#pragma once

// The printers, print jobs and device lists that the screens' tests build their screens from.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace pagewell::screens::testing {

namespace hp = hostops::printing;

// An untitled job on the studio printer: the screens name it after its number.
inline hp::PrintJob make_job(std::string id, hp::JobState state) {
    hp::PrintJob job;
    job.id = std::move(id);
    job.queue = "Studio_printer";
    job.state = state;
    return job;
}

// The job, with the page counts the service reported for it.
inline hp::PrintJob with_pages(hp::PrintJob job, std::optional<std::uint32_t> done,
                               std::optional<std::uint32_t> total) {
    job.pages_done = done;
    job.pages_total = total;
    return job;
}

inline hp::PrintQueue make_queue(std::string name, hp::QueueState state = hp::QueueState::Ready) {
    hp::PrintQueue queue;
    queue.name = std::move(name);
    queue.state = state;
    return queue;
}

// A snapshot whose lists hold these jobs and nothing else: no printers, no scanners.
inline model::DeviceSnapshot snapshot_of(std::vector<hp::PrintJob> jobs) {
    return model::DeviceSnapshot{std::vector<hp::PrintQueue>{}, std::move(jobs), std::vector<hp::ScannerDevice>{}};
}

}  // namespace pagewell::screens::testing
