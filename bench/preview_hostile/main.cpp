// preview_hostile [CASE...]
// Builds each hostile file (all of them without arguments) in a fresh folder, draws its preview
// as the program does, and prints one JSON object a case: whether a picture came, how long it
// took, and the peak memory of this process and of the largest helper it has run so far (name
// one case to see its own).
#include <sys/resource.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "glimpse/generate.hpp"
#include "media/vips/image.hpp"
#include "media/vips/start.hpp"
#include "pagewell/testing/hostile_files.hpp"
#include "pagewell/testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using pagewell::testing::TempDir;

// On Linux ru_maxrss is in kilobytes and is a high-water mark that does not fall again. For
// RUSAGE_CHILDREN it is the largest single child that has ended and been waited for, not a sum.
long peak_kilobytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// A 600 x 400 picture in the format of `suffix`, cut off after 60 % of its bytes.
fs::path truncated_picture(const TempDir& dir, const std::string& name, const char* suffix) {
    // `out` is reused by both vips calls, so each result is put into an ImagePtr before the next
    // call overwrites the pointer.
    VipsImage* out = nullptr;
    if (vips_gaussnoise(&out, 600, 400, nullptr) != 0) throw std::runtime_error(vips_error_buffer());
    const media::vips::ImagePtr noise(out);
    // The noise comes as floating-point values and is brought to 8 bits before it is encoded.
    if (vips_cast_uchar(noise.get(), &out, nullptr) != 0) throw std::runtime_error(vips_error_buffer());
    const media::vips::ImagePtr bytes(out);
    void* buffer = nullptr;
    std::size_t size = 0;
    if (vips_image_write_to_buffer(bytes.get(), suffix, &buffer, &size, nullptr) != 0) {
        throw std::runtime_error(vips_error_buffer());
    }
    // vips allocates the buffer with GLib's allocator, so it needs an owner that releases it in
    // the same way.
    const handles::GPtr<char> saved(static_cast<char*>(buffer));
    const fs::path file = dir.path() / name;
    // Integer arithmetic rounds down: 1001 bytes become 6006 / 10 = 600. The temporary stream is
    // closed at the end of this statement, so the file is fully written before its path is
    // returned.
    std::ofstream(file, std::ios::binary).write(saved.get(), static_cast<std::streamsize>(size * 6 / 10));
    return file;
}

// The map holds recipes, and a file is made only when its function is called. Being static, it
// lets main keep an iterator from one call and compare it with end() from another. Its sorted keys
// set the order of a run without arguments.
const std::map<std::string, std::function<fs::path(const TempDir&)>>& cases() {
    static const std::map<std::string, std::function<fs::path(const TempDir&)>> all = {
        {"expanding-pdf",
         [](const TempDir& d) {
             // The size is 400 MiB: 400 << 20 = 419430400.
             pagewell::testing::write_expanding_pdf(d.path() / "a.pdf", std::uint64_t{400} << 20);
             return d.path() / "a.pdf";
         }},
        {"pdf-header-and-zeros",
         [](const TempDir& d) {
             pagewell::testing::write_sparse_file(d.path() / "a.pdf", "%PDF-", std::uint64_t{100} << 20);
             return d.path() / "a.pdf";
         }},
        {"sparse-pdf-2gb",
         [](const TempDir& d) {
             // 2 << 30 is 2147483648, one more than a signed 32-bit integer can hold, hence the
             // 64-bit operand.
             pagewell::testing::write_sparse_file(d.path() / "a.pdf", "%PDF-1.7\n", std::uint64_t{2} << 30);
             return d.path() / "a.pdf";
         }},
        {"deep-png-16384",
         [](const TempDir& d) {
             pagewell::testing::write_deep_png(d.path() / "a.png", 16384);
             return d.path() / "a.png";
         }},
        {"no-newline-2gb",
         [](const TempDir& d) {
             pagewell::testing::write_sparse_file(d.path() / "a.png", "", std::uint64_t{2} << 30);
             return d.path() / "a.png";
         }},
        {"truncated-png", [](const TempDir& d) { return truncated_picture(d, "a.png", ".png"); }},
        {"truncated-jpeg", [](const TempDir& d) { return truncated_picture(d, "a.jpg", ".jpg"); }},
    };
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    // vips has to be running before any case is built, since the truncated pictures are made with
    // it.
    if (!media::vips::started()) return 1;
    std::vector<std::string> wanted(argv + 1, argv + argc);
    if (wanted.empty()) {
        for (const auto& [name, make] : cases()) wanted.push_back(name);
    }
    for (const auto& name : wanted) {
        const auto found = cases().find(name);
        // Names are checked as their turn comes, so an unknown one ends the run with 2 after the
        // cases before it have already been run and printed.
        if (found == cases().end()) {
            std::fprintf(stderr, "preview_hostile: no case %s\n", name.c_str());
            return 2;
        }
        // A new folder for each case, because several cases use the same file name, such as a.pdf.
        TempDir dir;
        const fs::path file = found->second(dir);
        // Read after the file is built, so the cost of making it is left out. Only growth past the
        // earlier peak shows: if the process once reached 300000 kB, a preview that takes it to
        // 200000 kB reports 0.
        const long own_before = peak_kilobytes(RUSAGE_SELF);
        const auto started = std::chrono::steady_clock::now();
        const auto image =
            glimpse::generate::generate(glimpse::generate::Source::file(file), glimpse::category::category_for_path(file), 720);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const nlohmann::json line = {
            {"case", name},
            {"preview", image ? "ready" : "unavailable"},
            {"seconds", seconds},
            {"own_peak_growth_kb", peak_kilobytes(RUSAGE_SELF) - own_before},
            {"largest_helper_peak_kb", peak_kilobytes(RUSAGE_CHILDREN)},
        };
        std::printf("%s\n", line.dump().c_str());
        // Flushed after each case, so the lines already printed are not lost in the buffer if a
        // later case brings the process down.
        std::fflush(stdout);
    }
    return 0;
}
