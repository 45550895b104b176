// page_edit [--dpi N] [--pages N] [--save-dpi N] [--dir FOLDER]
//
// Times, on a surface of its own, how long the window's thread is held by a rotation of one
// busy A4 colour page at --dpi (600) and by saving a document of --pages (10) such pages at
// --save-dpi (300) into --dir (the system temporary folder). Prints one JSON object; for each
// of "rotate" and "save": "apply_ms" (the call that takes the request: apply_message for the
// rotation, the update that receives the save chooser's answer for the save), "done_ms" (until
// the result is applied), "longest_update_ms" (the longest single update call from the request
// to the result, the request's own call included) and "updates" (update calls answered meanwhile).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "busy_page.hpp"
#include "review_surface.hpp"
#include "surface/pagewell.hpp"
#include "vask_ui/channel.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using pagewell::surface::Pagewell;

struct Options {
    unsigned dpi = 600;
    unsigned pages = 10;
    unsigned save_dpi = 300;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
};

struct Timing {
    double apply_ms = 0;
    double done_ms = 0;
    double longest_update_ms = 0;
    unsigned long updates = 0;
};

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool parse_number(std::string_view text, unsigned& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out > 0;
}

bool parse(int argc, char** argv, Options& options) {
    for (int k = 1; k + 1 < argc; k += 2) {
        std::string_view arg = argv[k];
        std::string_view value = argv[k + 1];
        if (arg == "--dpi") {
            if (!parse_number(value, options.dpi)) return false;
        } else if (arg == "--pages") {
            if (!parse_number(value, options.pages)) return false;
        } else if (arg == "--save-dpi") {
            if (!parse_number(value, options.save_dpi)) return false;
        } else if (arg == "--dir") {
            options.dir = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

// Runs update until `done`, as the window's frames would, and times every call.
template <typename Done>
void pump(Pagewell& surface, Timing& timing, Clock::time_point start, Done done) {
    while (!done()) {
        const auto call = Clock::now();
        surface.update();
        timing.longest_update_ms = std::max(timing.longest_update_ms, ms_since(call));
        ++timing.updates;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    timing.done_ms = ms_since(start);
}

Timing time_rotation(unsigned dpi) {
    Pagewell surface = page_edit::review_surface({page_edit::busy_page(dpi, 1)});
    const pagewell::model::SharedBytes before = surface.pages[0].encoded;
    Timing timing;
    const auto start = Clock::now();
    surface.apply_message(pagewell::model::msg::RotatePage{});
    timing.apply_ms = ms_since(start);
    timing.longest_update_ms = timing.apply_ms;
    pump(surface, timing, start, [&] { return surface.pages[0].encoded != before || surface.notice.has_value(); });
    return timing;
}

Timing time_save(unsigned pages, unsigned dpi, const std::filesystem::path& target) {
    std::vector<pagewell::model::ScannedPage> document;
    for (unsigned k = 0; k < pages; ++k) document.push_back(page_edit::busy_page(dpi, k + 2));
    Pagewell surface = page_edit::review_surface(std::move(document));
    auto [tx, rx] = vask_ui::channel::make_channel<pagewell::model::PickResult>();
    surface.save_pick_rx = std::move(rx);
    surface.save_as_document = true;
    tx.send(vask_ui::portal::Picked{target});
    Timing timing;
    const auto start = Clock::now();
    surface.update();
    timing.apply_ms = ms_since(start);
    timing.longest_update_ms = timing.apply_ms;
    // The outcome's notice replaces any notice shown while the file is written.
    pump(surface, timing, start, [&] { return surface.notice && !surface.notice->title.starts_with("Saving"); });
    if (!surface.notice->success) std::fprintf(stderr, "page_edit: the save failed: %s\n", surface.notice->title.c_str());
    return timing;
}

void print(const char* name, const Timing& t, const std::string& extra) {
    std::printf("\"%s\": {%s\"apply_ms\": %.1f, \"done_ms\": %.1f, \"longest_update_ms\": %.1f, \"updates\": %lu}", name,
                extra.c_str(), t.apply_ms, t.done_ms, t.longest_update_ms, t.updates);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: page_edit [--dpi N] [--pages N] [--save-dpi N] [--dir FOLDER]\n");
        return 2;
    }
    const Timing rotation = time_rotation(options.dpi);
    const std::filesystem::path target = options.dir / ("page_edit-" + std::to_string(::getpid()) + ".pdf");
    const Timing save = time_save(options.pages, options.save_dpi, target);
    const auto bytes = std::filesystem::exists(target) ? std::filesystem::file_size(target) : 0;
    std::filesystem::remove(target);

    std::printf("{");
    print("rotate", rotation, "\"dpi\": " + std::to_string(options.dpi) + ", ");
    std::printf(", ");
    print("save", save,
          "\"pages\": " + std::to_string(options.pages) + ", \"dpi\": " + std::to_string(options.save_dpi) +
              ", \"bytes\": " + std::to_string(bytes) + ", ");
    std::printf("}\n");
    return 0;
}
