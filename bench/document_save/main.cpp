// document_save [--pages N] [--dpi N] [--dir FOLDER]
//
// Saves a document of --pages (20) busy A4 colour pages at --dpi (600) as the program's save job
// does, into --dir (the system temporary folder), and prints one JSON object:
//   "document_mb"          what the pages hold, as the surface holds them
//   "file_mb"              the finished file
//   "peak_above_document_mb"  the process's resident high-water mark during the save, above its
//                          resident size with the pages held
//   "working_mb"           that peak less the file's bytes: the save's own working memory
//   "page_mb"              one page as held, for comparison with "working_mb"
//   "seconds"              the save, file written and synced
//   "decode_residue_mb"    resident memory left after one page's PNG was decoded as a scan is and
//                          the result dropped (what the image library kept of it)
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "busy_page.hpp"
#include "memory_use.hpp"
#include "jobs/page_edit.hpp"
#include "media/ocr/page.hpp"
#include "jobs/save_document.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double mb(double bytes) { return bytes / (1024.0 * 1024.0); }

bool parse_number(std::string_view text, unsigned& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned pages = 20;
    unsigned dpi = 600;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    for (int k = 1; k < argc; k += 2) {
        const std::string_view arg = argv[k];
        bool ok = k + 1 < argc;
        if (ok && arg == "--pages") {
            ok = parse_number(argv[k + 1], pages);
        } else if (ok && arg == "--dpi") {
            ok = parse_number(argv[k + 1], dpi);
        } else if (ok && arg == "--dir") {
            dir = argv[k + 1];
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "usage: document_save [--pages N] [--dpi N] [--dir FOLDER]\n");
            return 2;
        }
    }

    std::vector<pagewell::model::ScannedPage> document;
    double document_bytes = 0;
    for (unsigned k = 0; k < pages; ++k) {
        document.push_back(page_edit::busy_page(dpi, k + 1));
        document_bytes += static_cast<double>(document.back().rgba->size());
    }
    const double page_bytes = static_cast<double>(document.front().rgba->size());

    double decode_residue_kb = 0;
    {
        const pagewell::jobs::Picture picture{document.front().rgba, document.front().width, document.front().height};
        const auto png = pagewell::jobs::encode_png(picture);
        if (!png) std::fprintf(stderr, "document_save: the page could not be encoded: %s\n", png.error().c_str());
        const long before_decode_kb = pdf_build::resident_kb();
        if (png) {
            auto decoded = media::ocr::DecodedPage::from_encoded(**png);
            if (decoded) (void)decoded->to_rgba();
        }
        decode_residue_kb = static_cast<double>(pdf_build::resident_kb() - before_decode_kb);
    }

    const std::filesystem::path target = dir / ("document_save-" + std::to_string(::getpid()) + ".pdf");
    auto [tx, rx] = vask_ui::channel::make_channel<pagewell::model::SurfaceMessage>();
    const long before_kb = pdf_build::resident_kb();
    (void)pdf_build::reset_peak_resident();
    const Clock::time_point start = Clock::now();
    pagewell::jobs::run_save_document(std::move(tx), target, document,
                                      pagewell::model::OutcomeTexts{"Saved", "", "Not saved", ""});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double peak_kb = static_cast<double>(pdf_build::peak_resident_kb() - before_kb);

    bool saved = false;
    if (auto answer = rx.try_take()) {
        if (const auto* finished = std::get_if<pagewell::model::msg::DocumentSaveFinished>(&*answer))
            saved = finished->notice.success;
    }
    const double file_bytes =
        std::filesystem::exists(target) ? static_cast<double>(std::filesystem::file_size(target)) : 0.0;
    std::filesystem::remove(target);
    if (!saved) std::fprintf(stderr, "document_save: the save failed\n");

    std::printf("{\"pages\": %u, \"dpi\": %u, \"page_mb\": %.1f, \"document_mb\": %.1f, \"file_mb\": %.1f, "
                "\"peak_above_document_mb\": %.1f, \"working_mb\": %.1f, \"seconds\": %.2f, "
                "\"decode_residue_mb\": %.1f}\n",
                pages, dpi, mb(page_bytes), mb(document_bytes), mb(file_bytes), peak_kb / 1024.0,
                peak_kb / 1024.0 - mb(file_bytes), seconds, decode_residue_kb / 1024.0);
    return saved ? 0 : 1;
}
