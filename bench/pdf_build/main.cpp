// pdf_build [--threads N] [--two-step | --zlib] -o OUT.pdf PAGE.png...
//
// Builds the document of the given pages as the save path does and prints one JSON object:
// "ms" (building only), "bytes", "peak_rss_kb" (high-water mark while building, input pages
// included) and "input_rss_kb" (resident size with the pages loaded, before building).
// --two-step converts every page to RGB first and builds from those; --zlib only streams the
// pages through zlib at the writer's level on one core, for comparison, and writes no file.
#include <vips/vips8>

#include <malloc.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "media/pdf/build_pdf.hpp"
#include "media/pdf/deflate.hpp"
#include "media/pdf/page_compression.hpp"
#include "memory_use.hpp"
#include "page_loader.hpp"
#include "zlib_baseline.hpp"

namespace {

enum class Mode { scans, two_step, zlib };

// The defaults give Mode::scans and a thread count of 0, which is handed on to the builder and to
// picture_workers as it is.
struct Options {
    unsigned threads = 0;
    Mode mode = Mode::scans;
    std::string output;
    std::vector<std::string> pages;
};

int usage() {
    std::fprintf(stderr, "usage: pdf_build [--threads N] [--two-step | --zlib] -o OUT.pdf PAGE.png...\n");
    return 2;
}

// An option that lacks its value fails the `k + 1 < argc` test and falls through to the branch for
// a leading '-', so `--threads` as the last argument is refused instead of being taken for a page.
// When both modes are given, the later one wins.
bool parse(int argc, char** argv, Options& options) {
    for (int k = 1; k < argc; ++k) {
        std::string_view arg = argv[k];
        if (arg == "--threads" && k + 1 < argc) {
            std::string_view n = argv[++k];
            auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), options.threads);
            // The whole text must be a number: for "4x" the conversion stops at the 'x', short of
            // the end, and the argument is refused.
            if (ec != std::errc{} || end != n.data() + n.size()) return false;
        } else if (arg == "-o" && k + 1 < argc) {
            options.output = argv[++k];
        } else if (arg == "--two-step") {
            options.mode = Mode::two_step;
        } else if (arg == "--zlib") {
            options.mode = Mode::zlib;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            options.pages.emplace_back(arg);
        }
    }
    // Only the zlib mode can do without -o, since it writes no file.
    return !options.pages.empty() && (options.mode == Mode::zlib || !options.output.empty());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return usage();
    if (VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "pdf_build: the image library did not start\n");
        return 1;
    }
    // With the operation cache off, vips does not hold on to finished loading operations and their
    // images, which would otherwise count in the memory figures.
    vips_cache_set_max(0);

    std::vector<media::pdf::RgbaPage> scans;
    for (const auto& path : options.pages) {
        auto page = pdf_build::load_page(path);
        if (!page) {
            std::fprintf(stderr, "pdf_build: %s\n", page.error().c_str());
            return 1;
        }
        scans.push_back(std::move(*page));
    }
    // Hands heap memory freed after decoding back to the kernel, so that the input figure is
    // mostly the loaded pages. The order matters: trim, read the resident size, then restart the
    // peak, so that the peak covers the building and not the decoding.
    malloc_trim(0);
    auto input_kb = pdf_build::resident_kb();
    pdf_build::reset_peak_resident();

    media::pdf::PdfBuildOptions build{options.threads};
    std::vector<std::uint8_t> file;
    std::uint64_t bytes = 0;
    // The clock starts after the pages are loaded and stops before the file is written, so disk
    // time stays out of "ms".
    auto start = std::chrono::steady_clock::now();
    switch (options.mode) {
        case Mode::scans: {
            auto built = media::pdf::build_pdf_from_scans(scans, build);
            if (!built) {
                std::fprintf(stderr, "pdf_build: the pages gave no file\n");
                return 1;
            }
            file = std::move(*built);
            break;
        }
        // The conversion to RGB runs inside the timed part, so its time and memory count towards
        // this mode.
        case Mode::two_step:
            file = media::pdf::build_pdf(media::pdf::pdf_pages_from_scans(scans), build);
            break;
        // This mode yields a byte count only. `file` stays empty, which is why `bytes` is set here
        // and taken from file.size() for the other modes.
        case Mode::zlib: bytes = pdf_build::zlib_compress_pages(scans, media::pdf::pdf_deflate_level); break;
    }
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Read before the output is written, so that the writing cannot raise the reported peak.
    auto peak_kb = pdf_build::peak_resident_kb();

    if (options.mode != Mode::zlib) {
        bytes = file.size();
        std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        // A file that could not be opened is noticed here too, because the failed open leaves the
        // stream in an error state.
        if (!out) {
            std::fprintf(stderr, "pdf_build: could not write %s\n", options.output.c_str());
            return 1;
        }
    }
    const char* mode = options.mode == Mode::scans ? "scans" : options.mode == Mode::two_step ? "two-step" : "zlib";
    // Reports the worker count that picture_workers gives for this request and number of pages,
    // not the raw option; the zlib mode runs on the calling thread alone.
    unsigned threads = options.mode == Mode::zlib ? 1 : media::pdf::picture_workers(options.threads, scans.size());
    std::printf("{\"mode\": \"%s\", \"threads\": %u, \"pages\": %zu, \"ms\": %.1f, \"bytes\": %llu, "
                "\"peak_rss_kb\": %lld, \"input_rss_kb\": %lld}\n",
                mode, threads, scans.size(), ms, static_cast<unsigned long long>(bytes),
                static_cast<long long>(peak_kb), static_cast<long long>(input_kb));
    vips_shutdown();
    return 0;
}
