// Scanning through the scanner library's test backend, which scripts/test-services sets up.
// Variants of the backend (16-bit, three-pass, unknown length, 1-bit) get their own
// configuration folder here.

#include <csignal>
#include <cmath>
#include <fstream>
#include <thread>

#include "hostops/printing/service.hpp"
#include "live_services.hpp"
#include "png_check.hpp"

namespace hostops::printing {
namespace {

// The test backend's default scan area: 80 mm by 100 mm.
std::uint32_t pixels_for(double mm, int dpi) { return static_cast<std::uint32_t>(mm / 25.4 * dpi); }

// At 150 dpi the area is 472.4 by 590.6 pixels, which pixels_for cuts to 472 and 590; the
// tolerance of one pixel also accepts a size rounded up. A failed ASSERT here leaves only this
// helper, so a calling loop goes on to its next case.
void expect_page(const Result<std::vector<std::uint8_t>>& bytes, int dpi, int color_type, const std::string& what) {
    ASSERT_TRUE(bytes) << what << ": " << bytes.error();
    const auto png = png_check::read(*bytes);
    ASSERT_TRUE(png) << what;
    EXPECT_NEAR(png->width, pixels_for(80, dpi), 1.0) << what;
    EXPECT_NEAR(png->height, pixels_for(100, dpi), 1.0) << what;
    EXPECT_EQ(png->color_type, color_type) << what;
}

// Runs each test against the real service and puts the scanner configuration folder back
// afterwards, so a variant chosen by one test does not reach the next.
class Scanner : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_SERVICES();
        install_service(nullptr);
        if (const char* d = std::getenv("SANE_CONFIG_DIR")) shared_dir_ = d;
    }
    void TearDown() override {
        if (!shared_dir_.empty()) setenv("SANE_CONFIG_DIR", shared_dir_.c_str(), 1);
        // With an error code remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        if (!variant_dir_.empty()) std::filesystem::remove_all(variant_dir_, ec);
    }
    // The backend with other defaults; the library reads them each time it starts.
    void use_variant(const std::string& settings) {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders. A second call within one test gets the same folder again.
        variant_dir_ = std::filesystem::temp_directory_path() /
                       ("pagewell-sane-" + std::to_string(::getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(variant_dir_);
        // Opening a file for writing empties it, so a later variant replaces the earlier settings.
        // Both temporary streams close at the end of their statements, so the files are complete
        // before the variable points at them.
        std::ofstream(variant_dir_ / "dll.conf") << "test\n";
        std::ofstream(variant_dir_ / "test.conf") << "number_of_devices 1\ntest-picture \"Color pattern\"\n" << settings;
        setenv("SANE_CONFIG_DIR", variant_dir_.c_str(), 1);
    }
    // The value of SANE_CONFIG_DIR before the test could change it.
    std::string shared_dir_;
    // Empty until use_variant is called, which tells TearDown whether there is a folder to remove.
    std::filesystem::path variant_dir_;
};

TEST_F(Scanner, ListsTheTestDevices) {
    const auto found = scanners();
    ASSERT_TRUE(found) << found.error();
    // Must stop the test on an empty list, because at(0) below would throw.
    ASSERT_GE(found->size(), 1u);
    EXPECT_EQ(found->at(0).id, "test:0");
    EXPECT_EQ(found->at(0).name, "Noname frontend-tester");
}

TEST_F(Scanner, EveryResolutionInEveryMode) {
    const struct {
        ColorMode mode;
        // The colour type expected in the PNG header: Text pages come out as gray (0), just like
        // Grayscale ones.
        int color_type;
    } modes[] = {{ColorMode::Color, 2}, {ColorMode::Grayscale, 0}, {ColorMode::Text, 0}};
    for (const int dpi : {150, 300, 600}) {
        for (const auto& m : modes) {
            const ScanSettings s{static_cast<std::uint16_t>(dpi), m.mode, PaperSource::Flatbed};
            expect_page(scan_page("test:0", s), dpi, m.color_type,
                        std::to_string(dpi) + " dpi, mode " + std::to_string(static_cast<int>(m.mode)));
        }
    }
}

// Does nothing when called; its address is what the test recognises afterwards.
void stop_marker(int) {}

// The window ends on a stop signal through its own handlers; a scan must leave them in place.
TEST_F(Scanner, LeavesTheProgramsStopHandlersInPlace) {
    struct sigaction mine {};
    mine.sa_handler = stop_marker;
    sigemptyset(&mine.sa_mask);
    struct sigaction before[2] {};
    // The previous handlers are kept in `before`, so that the end of the test can put them back.
    sigaction(SIGINT, &mine, &before[0]);
    sigaction(SIGTERM, &mine, &before[1]);
    ASSERT_TRUE(scanners());
    expect_page(scan_page("test:0", ScanSettings{150, ColorMode::Color, PaperSource::Flatbed}), 150, 2, "a scan");
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction now {};
        // With a null new action sigaction only reports the current one.
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, &stop_marker) << "signal " << signal;
    }
    sigaction(SIGINT, &before[0], nullptr);
    sigaction(SIGTERM, &before[1], nullptr);
}

TEST_F(Scanner, FeederAndMissingSources) {
    expect_page(scan_page("test:0", {150, ColorMode::Color, PaperSource::Feeder}), 150, 2, "feeder");
    // The test device has no two-sided feeder: that is a failure, not a flatbed scan.
    EXPECT_FALSE(scan_page("test:0", {150, ColorMode::Color, PaperSource::TwoSided}));
}

TEST_F(Scanner, MissingAndMalformedDevicesFail) {
    // The explicit length 7 keeps the NUL in the last id. Built from the bare literal, the string
    // would end before it and become "test:0", a device that exists.
    const std::vector<std::string> ids = {"test:9", "nosuchbackend:0", "", "test:0\n", std::string("test:0\0", 7)};
    for (const auto& id : ids) {
        EXPECT_FALSE(scan_page(id, {150, ColorMode::Color, PaperSource::Flatbed})) << id;
    }
}

TEST_F(Scanner, SixteenBitThreePassUnknownLengthAndOneBitPages) {
    const struct {
        const char* settings;
        ColorMode mode;
        int color_type;
        // False where the page size cannot be worked out from the scan area, so only a non-empty
        // picture is expected.
        bool known_length;
    } variants[] = {
        {"depth 16\n", ColorMode::Color, 2, true},
        {"depth 16\n", ColorMode::Grayscale, 0, true},
        {"three-pass true\n", ColorMode::Color, 2, true},
        {"hand-scanner true\n", ColorMode::Grayscale, 0, false},
        {"depth 1\n", ColorMode::Grayscale, 0, true},
    };
    for (const auto& v : variants) {
        // Has to come before the scan, which is when the library starts and reads the folder.
        use_variant(v.settings);
        const auto bytes = scan_page("test:0", {150, v.mode, PaperSource::Flatbed});
        if (v.known_length) {
            expect_page(bytes, 150, v.color_type, v.settings);
        } else {
            // Unlike a failure inside expect_page, this one ends the whole test, and the remaining
            // variants do not run.
            ASSERT_TRUE(bytes) << bytes.error();
            const auto png = png_check::read(*bytes);
            ASSERT_TRUE(png);
            // A hand scanner has its own width; its length is whatever it sent.
            EXPECT_GT(png->width, 0u);
            EXPECT_GT(png->height, 0u);
        }
    }
}

TEST_F(Scanner, ScansFromSeveralThreadsAtOnce) {
    // The library is not thread-safe; the service's lock makes this safe.
    std::vector<std::string> failures(4);
    // Each thread writes only its own slot of `failures`, which has its full size before the first
    // thread starts, so the slots need no lock.
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // `i` is captured by value because the loop changes it while the threads run; `failures`
        // is captured by reference and outlives them through the joins below.
        threads.emplace_back([&, i] {
            // Threads 1 and 3 scan while 0 and 2 list the devices, so the two kinds of call
            // overlap.
            if (i % 2) {
                auto r = scan_page("test:1", {150, ColorMode::Grayscale, PaperSource::Flatbed});
                if (!r) failures[i] = r.error();
            } else {
                auto r = scanners();
                if (!r) failures[i] = r.error();
            }
        });
    }
    for (auto& t : threads) t.join();
    // Read only after every join; an empty text means that the thread's call succeeded.
    for (const auto& f : failures) EXPECT_EQ(f, "");
}

}  // namespace
}  // namespace hostops::printing
