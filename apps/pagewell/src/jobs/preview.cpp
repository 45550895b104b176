/*
 * Keeps the newest preview's stop source under a mutex, so that a new turn, a direct stop or the
 * end of an owner can cancel the drawing.
 */
#include "jobs/preview.hpp"

#include <mutex>
#include <utility>

#include "glimpse/generate.hpp"

namespace pagewell::jobs {

namespace {

std::mutex turn_guard;
std::stop_source current_turn;

}  // namespace

std::stop_token take_preview_turn() {
    std::stop_source next;
    const std::lock_guard lock(turn_guard);
    current_turn.request_stop();
    // The copy shares its stop state with next, so a later request on current_turn reaches the
    // token returned here.
    current_turn = next;
    return next.get_token();
}

void stop_print_preview() {
    const std::lock_guard lock(turn_guard);
    current_turn.request_stop();
}

// Clearing the other's flag keeps its destructor from stopping the preview just handed over.
PreviewOwner::PreviewOwner(PreviewOwner&& other) noexcept : started_(std::exchange(other.started_, false)) {}

PreviewOwner& PreviewOwner::operator=(PreviewOwner&& other) noexcept {
    if (this != &other) {
        if (started_) stop_print_preview();
        started_ = std::exchange(other.started_, false);
    }
    return *this;
}

PreviewOwner::~PreviewOwner() {
    if (started_) stop_print_preview();
}

void run_print_preview(PreviewSender sender, std::filesystem::path document, std::stop_token stop) {
    // Taken first, because the path is moved away below.
    const auto kind = glimpse::category::category_for_path(document);
    sender.send(glimpse::generate::generate(glimpse::generate::Source::file(std::move(document)), kind, preview_size,
                                            std::move(stop)));
}

}  // namespace pagewell::jobs
