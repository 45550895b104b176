#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "glimpse/generate.hpp"
#include "helper_run.hpp"
#include "pagewell/testing/case_name.hpp"
#include "pagewell/testing/child_processes.hpp"
#include "pagewell/testing/hostile_files.hpp"
#include "pagewell/testing/orphans.hpp"
#include "support.hpp"

namespace glimpse::generate {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes) {
    bytes.resize(bytes.size() * 6 / 10);
    return bytes;
}

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The most resident memory this process (or the largest of its finished children) has held.
long peak_kilobytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

struct HostileCase {
    const char* name;
    const char* file_name;  // what the preview goes by to pick its reader
    std::function<void(const std::filesystem::path&)> write;
    bool runs_to_a_limit;  // else it is refused before any drawing starts
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

// Each file would keep a reader busy for minutes or take gigabytes; the preview gives up within
// its limit, and the cost falls on the helper process, not on this one.
TEST_P(HostileFile, GivesNoPreviewWithinTheLimits) {
    const HostileCase& c = GetParam();
    TempDir dir;
    const auto file = dir.path() / c.file_name;
    c.write(file);
    const long peak_before = peak_kilobytes(RUSAGE_SELF);
    const auto started = std::chrono::steady_clock::now();
    const auto image = generate(Source::file(file), category::category_for_path(file), 720);
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_FALSE(image.has_value());
    EXPECT_LT(took, (c.runs_to_a_limit ? detail::helper_time_limit : 0ms) + 3s);
    EXPECT_LT(peak_kilobytes(RUSAGE_SELF) - peak_before, 64 * 1024) << "the preview's cost reached this process";
    // The helper's own limit held (with room for a sanitizer build, whose limit is checked now
    // and then rather than on every allocation).
    EXPECT_LT(peak_kilobytes(RUSAGE_CHILDREN), static_cast<long>(detail::helper_address_space / 1024 * 3 / 2));
    EXPECT_TRUE(pagewell::testing::child_processes().empty()) << "the helper outlived its preview";
}

INSTANTIATE_TEST_SUITE_P(
    Previews, HostileFile,
    ::testing::Values(
        HostileCase{"PdfWhoseDrawingUnpacksTo400MB", "expanding.pdf",
                    [](const auto& f) { pagewell::testing::write_expanding_pdf(f, std::uint64_t{400} << 20); }, true},
        HostileCase{"PdfHeaderAnd100MBOfZeros", "zeros.pdf",
                    [](const auto& f) { pagewell::testing::write_sparse_file(f, "%PDF-", std::uint64_t{100} << 20); },
                    true},
        HostileCase{"SparsePdfOf2GB", "sparse.pdf",
                    [](const auto& f) {
                        pagewell::testing::write_sparse_file(f, "%PDF-1.7\n", std::uint64_t{2} << 30);
                    },
                    true},
        HostileCase{"SixteenBitRgbaPngOf16384Squared", "deep.png",
                    [](const auto& f) { pagewell::testing::write_deep_png(f, 16384); }, false},
        HostileCase{"FileOf2GBWithoutANewlineNamedAsAPicture", "scan.png",
                    [](const auto& f) { pagewell::testing::write_sparse_file(f, "", std::uint64_t{2} << 30); }, false},
        HostileCase{"TruncatedPng", "cut.png",
                    [](const auto& f) { write_bytes(f, cut(testing::picture_file(600, 400, ".png"))); }, false},
        HostileCase{"TruncatedJpeg", "cut.jpg",
                    [](const auto& f) { write_bytes(f, cut(testing::picture_file(600, 400, ".jpg"))); }, false}),
    pagewell::testing::CaseName{});

TEST(Generate, AStopEndsTheHelperAtOnce) {
    TempDir dir;
    const auto file = dir.path() / "expanding.pdf";
    pagewell::testing::write_expanding_pdf(file, std::uint64_t{400} << 20);
    std::stop_source stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto image = generate(Source::file(file), category::Category::Pdf, 720, stop.get_token());
    const auto took = std::chrono::steady_clock::now() - started;
    stopper.join();
    EXPECT_FALSE(image.has_value());
    EXPECT_LT(took, detail::helper_time_limit / 2);
    EXPECT_TRUE(pagewell::testing::child_processes().empty());
}

// The helper that `program` runs, once it has started one; 0 when none came.
pid_t helper_of(pid_t program) {
    for (int i = 0; i < 1000; ++i) {
        for (const auto& child : pagewell::testing::child_processes(program)) {
            if (child.name == "pagewell-previe") return child.pid;
        }
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

// A program drawing a preview that keeps its helper busy to the limit ends by the signal, from
// its job thread as the print screen does: nobody waits on the helper any more, and it stops by
// itself all the same.
class ProgramEnds : public ::testing::TestWithParam<int> {};

TEST_P(ProgramEnds, TheHelperIsGoneWithinTwoSeconds) {
    TempDir dir;
    const auto file = dir.path() / "expanding.pdf";
    pagewell::testing::write_expanding_pdf(file, std::uint64_t{400} << 20);
    const pid_t program = pagewell::testing::fork_with_job_thread(
        [&file] { (void)generate(Source::file(file), category::Category::Pdf, 720); });
    ASSERT_GT(program, 0);
    const pid_t helper = helper_of(program);
    EXPECT_TRUE(pagewell::testing::end_by_signal(program, GetParam()));
    ASSERT_GT(helper, 0) << "no helper started";
    EXPECT_TRUE(pagewell::testing::ends_within(helper, 2s)) << "the helper outlived the program by more than two seconds";
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEnds, ::testing::Values(SIGTERM, SIGINT, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace glimpse::generate
