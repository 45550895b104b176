/*
 * Builds a fixed snapshot of one queue, two jobs and one scanner, and varies it for the dashboard.
 * dashboard_sample starts from a fresh sample_data on each call, then either edits the front queue
 * and front job or replaces all three answers with an error. The second job is already printed, so
 * the edits leave it alone.
 */
#include "scenes/sample_data.hpp"

#include <string>

namespace pagewell::scenes {

namespace hp = hostops::printing;

namespace {

constexpr const char* kSampleOwner = "sam";

// Owner and queue are the same for each job; the queue text has to match the name set in
// sample_data, or the job would belong to no queue in the snapshot.
hp::PrintJob sample_job(std::string id, std::string submitted, std::string title, std::uint32_t done,
                        std::uint32_t total, std::uint64_t size, hp::JobState state) {
    hp::PrintJob job;
    job.id = std::move(id);
    job.user = kSampleOwner;
    job.submitted = std::move(submitted);
    job.queue = "Studio_printer";
    job.title = std::move(title);
    job.pages_done = done;
    job.pages_total = total;
    job.size_bytes = size;
    job.state = state;
    return job;
}

}  // namespace

model::DeviceSnapshot sample_data() {
    hp::PrintQueue queue;
    queue.name = "Studio_printer";
    queue.supplies = std::vector<hp::SupplyLevel>{{"Black", "#111111", 72}, {"Colour", std::nullopt, 64}};
    queue.responded = true;
    queue.is_default = true;
    queue.accepting = true;
    queue.state = hp::QueueState::Printing;

    std::vector<hp::PrintJob> jobs;
    jobs.push_back(sample_job("Studio_printer-42", "today", "Travel itinerary.pdf", 8, 12, 1240000,
                              hp::JobState::InProgress));
    jobs.push_back(sample_job("Studio_printer-41", "yesterday", "Shipping labels.pdf", 2, 2, 440000,
                              hp::JobState::Printed));

    // Each list converts to a successful std::expected. The scan scenes pass "scanner0" as their
    // chosen scanner, so that text has to stay the same in both places.
    return model::DeviceSnapshot{std::vector<hp::PrintQueue>{std::move(queue)}, std::move(jobs),
                                 std::vector<hp::ScannerDevice>{{"scanner0", "Studio scanner"}}};
}

model::DeviceSnapshot dashboard_sample(PreviewScene scene) {
    model::DeviceSnapshot sample = sample_data();
    // Null when the answer failed or its list is empty, hence the tests below. Both pointers reach
    // into sample, so edits land in the returned snapshot.
    hp::PrintQueue* queue = sample.queues && !sample.queues->empty() ? &sample.queues->front() : nullptr;
    hp::PrintJob* job = sample.jobs && !sample.jobs->empty() ? &sample.jobs->front() : nullptr;
    switch (scene) {
        case PreviewScene::AllReady:
            if (queue) queue->state = hp::QueueState::Ready;
            if (job) {
                job->state = hp::JobState::Printed;
                // Keeps the count in step with the Printed state: the job goes from 8 of 12 pages
                // to 12 of 12.
                job->pages_done = job->pages_total;
            }
            break;
        case PreviewScene::Attention:
            if (queue) {
                queue->accepting = false;
                queue->state = hp::QueueState::Paused;
                queue->state_reasons = {"media-empty-warning"};
            }
            if (job) {
                job->state = hp::JobState::NeedsAttention;
                job->state_reasons = {"media-empty-warning"};
            }
            break;
        case PreviewScene::ServiceError: {
            const std::string failure = "service unavailable";
            // Assigning an error destroys the list held before, so queue and job dangle from here
            // on and must not be used before the return.
            sample.queues = std::unexpected(failure);
            sample.jobs = std::unexpected(failure);
            sample.scanners = std::unexpected(failure);
            break;
        }
        // Active ends up here: the plain sample is already printing, with a job in progress.
        default: break;
    }
    return sample;
}

std::vector<model::DiscoveredPrinter> sample_discovered_printers() {
    return {
        {"ipps://studio-printer.local/ipp/print", "Studio printer", "Upstairs workspace"},
        {"ipps://office-laser.local/ipp/print", "Office laser", "Downstairs office"},
    };
}

}  // namespace pagewell::scenes
