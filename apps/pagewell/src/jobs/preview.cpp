#include "jobs/preview.hpp"

#include "glimpse/generate.hpp"

namespace pagewell::jobs {

void run_print_preview(PreviewSender sender, std::filesystem::path document) {
    const auto kind = glimpse::category::category_for_path(document);
    sender.send(glimpse::generate::generate(glimpse::generate::Source::file(std::move(document)), kind, preview_size));
}

}  // namespace pagewell::jobs
