#include "jobs/preview.hpp"

#include <mutex>

#include "glimpse/generate.hpp"

namespace pagewell::jobs {

std::stop_token take_preview_turn() {
    static std::mutex guard;
    static std::stop_source current;
    std::stop_source next;
    const std::lock_guard lock(guard);
    current.request_stop();
    current = next;
    return next.get_token();
}

void run_print_preview(PreviewSender sender, std::filesystem::path document, std::stop_token stop) {
    const auto kind = glimpse::category::category_for_path(document);
    sender.send(glimpse::generate::generate(glimpse::generate::Source::file(std::move(document)), kind, preview_size,
                                            std::move(stop)));
}

}  // namespace pagewell::jobs
