/*
 * Runs the probe program as a child process and judges it from outside, by its exit status, its
 * standard error and the PNG it writes. The display variables of the test process are dropped for
 * the child, so each test decides whether it gets SDL's offscreen driver, a private Xvfb display
 * or neither. Screenshots are read back through cairo and checked by size, background colour and
 * the number of dark pixels in bands of rows.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pagewell/testing/spawn.hpp"
#include "pagewell/testing/temp_dir.hpp"
#include "vask_ui/theme/theme.hpp"

namespace vask_ui::launch {
namespace {

struct ProbeRun {
    int status = -1;  // exit status; -1 when killed or not started
    std::string errors;
};

// Starts the probe program with the given arguments and environment additions (the display
// variables of this process are dropped first), and waits up to 60 seconds.
ProbeRun run_probe(std::vector<std::string> args, const std::vector<std::string>& env_add) {
    const pagewell::testing::TempDir folder("probe");
    const std::filesystem::path errors = folder.path() / "errors.txt";
    std::vector<std::string> argv{VASK_UI_WINDOW_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    ProbeRun run;
    const pid_t pid = pagewell::testing::spawn_program(
        argv, pagewell::testing::environment_with(env_add, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
        {.stderr_file = errors});
    // A failed start leaves status at -1, which no test here accepts.
    if (pid < 0) return run;
    run.status = pagewell::testing::wait_or_kill(pid, std::chrono::seconds(60));
    // Read only after the wait, so that the file holds what the child wrote up to its end.
    std::ifstream in(errors);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// A virtual X server of this test's own. It picks a free display itself and names it on a pipe
// once it takes clients: runs in parallel never pick the same display, and none is used before
// it is ready, however loaded the machine.
class XServer {
public:
    static constexpr const char* program = "/usr/bin/Xvfb";

    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        // Only the read end closes on exec. The server has to inherit the write end, whose number
        // it is given after -displayfd.
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::vector<std::string> argv{program, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"};
        pid_ = pagewell::testing::spawn_program(argv, pagewell::testing::environment_with({}));
        // While this process held a write end too, a server that died early would never show as
        // end of file on the read end, and the loop would run to its deadline.
        close(fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            // Waits in slices of 100 ms, so the deadline is looked at again even when the server
            // writes nothing.
            if (poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1) break;  // it ended without naming a display
            // The newline marks the number as complete: the bytes '1', '2', newline give ":12". If
            // the server ends or the time runs out before it, display_ stays empty, even with some
            // digits read.
            if (c == '\n') {
                display_ = ":" + number;
                break;
            }
            number += c;
        }
        close(fds[0]);
    }
    ~XServer() {
        // This guard matters: kill with -1 would signal every process the user may signal, and
        // with 0 the whole process group. The wait afterwards reaps the server, so no zombie stays
        // behind.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // A copy would stop and reap the same process a second time.
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A written screenshot, read back.
class Shot {
public:
    // For a file it cannot read, cairo returns a surface in an error state, not null. The
    // destructor can therefore destroy it in either case, but ok() has to be checked before the
    // pixels are used.
    explicit Shot(const std::filesystem::path& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Shot() { cairo_surface_destroy(surface_); }
    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    // Reads the pixel as one 32-bit word in the machine's byte order, with red in bits 16 to 23
    // and blue in bits 0 to 7. Rows start a stride apart, which may be more than width * 4. The
    // position must lie inside the picture.
    std::uint32_t at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface_) + x * 4);
    }
    // Pixels in the band of rows whose red channel is under 100 (text on the light theme).
    int dark_pixels(int y0, int y1) const {
        int n = 0;
        // Row y1 is not counted, so the bands 0 to 40 and 40 to 60 share no row. A band may reach
        // past the bottom of the picture.
        for (int y = y0; y < std::min(y1, height()); ++y) {
            for (int x = 0; x < width(); ++x) n += ((at(x, y) >> 16) & 255) < 100 ? 1 : 0;
        }
        return n;
    }

private:
    cairo_surface_t* surface_;
};

class WindowRun : public ::testing::Test {
protected:
    // Has to stay above shot_, whose initialiser uses its path: members are initialised in the
    // order they are declared.
    const pagewell::testing::TempDir folder_{"window"};
    const std::filesystem::path shot_ = folder_.path() / "shot.png";
};

TEST_F(WindowRun, RunsItsFramesOffscreenAndLeavesCleanly) {
    const ProbeRun run = run_probe({"--frames", "3"}, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(run.status, 0) << run.errors;
}

TEST_F(WindowRun, ScreenshotShowsTheTreeAtTheSceneSize) {
    const ProbeRun run = run_probe({"--scene", "small", "--screenshot", shot_.string()}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Shot shot(shot_);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), 400);
    EXPECT_EQ(shot.height(), 300);
    const paint::Color bg = theme::Theme::light().background;
    // The last pixel of the 400 x 300 picture, away from the text. The tolerance of 1 below takes
    // up the rounding of a colour to 8 bits.
    const std::uint32_t corner = shot.at(399, 299);
    EXPECT_NEAR(double((corner >> 16) & 255), bg.r * 255.0, 1.0);
    EXPECT_NEAR(double(corner & 255), bg.b * 255.0, 1.0);
    EXPECT_GT(shot.dark_pixels(0, 40), 150) << "the heading is drawn at the top";
    EXPECT_GT(shot.dark_pixels(40, 60), 20) << "the paragraph's first line follows it";
    EXPECT_GT(shot.dark_pixels(60, 80), 20) << "the paragraph wraps at the window width";
    EXPECT_EQ(shot.dark_pixels(120, 300), 0) << "nothing below the tree";
}

TEST_F(WindowRun, WithoutADisplayAPersonsStartReportsAndFails) {
    const ProbeRun run = run_probe({}, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("The window could not be opened"), std::string::npos) << run.errors;
}

TEST_F(WindowRun, OpensARealX11WindowUnderXvfb) {
    if (!std::filesystem::exists(XServer::program)) {
        // With CI set, a missing server is a failure, so the test cannot drop out there unnoticed.
        if (std::getenv("CI") != nullptr) FAIL() << "Xvfb is missing";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    const XServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const ProbeRun run = run_probe({"--frames", "4", "--screenshot", shot_.string()}, {"DISPLAY=" + server.display()});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Shot shot(shot_);
    ASSERT_TRUE(shot.ok());
    // Without --scene the probe's window is larger than the 400 x 300 of the small scene.
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 480);
    EXPECT_GT(shot.dark_pixels(0, 40), 150);
}

}  // namespace
}  // namespace vask_ui::launch
