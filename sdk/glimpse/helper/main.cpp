// The preview helper: draws one PDF page or picture and writes it to standard output as a
// frame (frame.hpp). It runs as a process of its own under time and memory limits, so a file
// made to cost its reader without end costs no more than those.
//
//   pagewell-preview pdf|picture SIZE PATH
//
// Exits 0 after writing the frame, 1 when the file cannot be drawn, 2 on a wrong call.

#include <malloc.h>
#include <unistd.h>
#include <vips/vips.h>

#include <charconv>
#include <cstdint>
#include <string_view>

#include "frame.hpp"
#include "media/vips/start.hpp"
#include "render.hpp"

namespace {

// What the libraries say about a broken file is of no use to anyone here, and a flood of it
// would only meet the program's limit on what it reads.
void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Font lookups made while a page's text is drawn keep caches for the life of the process, and the
// image library's worker threads may still be ending as the helper leaves: the leak checker then
// counts their GLib thread data as lost, and the aborted helper would give no picture at all.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libglib-2.0.so\n"; }
#endif

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string_view kind = argv[1];
    glimpse::category::Category category;
    if (kind == "pdf") {
        category = glimpse::category::Category::Pdf;
    } else if (kind == "picture") {
        category = glimpse::category::Category::Image;
    } else {
        return 2;
    }
    const std::string_view size_text = argv[2];
    std::uint32_t size = 0;
    const auto parsed = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
    if (parsed.ec != std::errc() || parsed.ptr != size_text.data() + size_text.size() || size == 0 || size > 8192) {
        return 2;
    }

    // Every allocation arena and worker thread reserves address space of its own; one of each is
    // plenty for one small picture and keeps the address-space limit about the file.
    mallopt(M_ARENA_MAX, 1);
    g_log_set_default_handler(quiet, nullptr);
    if (!media::vips::started()) return 1;
    vips_concurrency_set(1);

    const auto preview = glimpse::detail::render_picture(argv[3], category, size);
    if (!preview) return 1;
    return glimpse::detail::write_frame(STDOUT_FILENO, *preview) ? 0 : 1;
}
