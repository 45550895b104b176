/*
 * Runs the built program as a child process without a display and checks what a caller sees: exit
 * status, standard output, standard error and the screenshot file. run_program sends both streams
 * to files in a temporary folder, waits for the child to end and only then reads them back. The
 * expected statuses are 0 for success, 1 for a run that failed and 2 for arguments that were
 * refused.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pagewell/testing/spawn.hpp"
#include "pagewell/testing/temp_dir.hpp"

namespace pagewell::window_test {
namespace {

struct Ended {
    int status = -1;  // -1: killed, or it did not start
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as empty text, so a missing output file is not an error here.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program with no display to reach (the display variables of this process are dropped and
// SDL is given none), waited for up to a minute.
Ended run_program(const testing::TempDir& folder, std::vector<std::string> args,
                  const std::vector<std::string>& env_add) {
    const std::filesystem::path out = folder.path() / "out.txt";
    const std::filesystem::path err = folder.path() / "err.txt";
    // The program's path goes in front as the first argument. The list was passed by value, so the
    // caller's stays as it was.
    args.insert(args.begin(), PAGEWELL_PROGRAM);
    // Runs in the same folder share this file name, and O_TRUNC keeps one run's output from
    // showing up in the next.
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = testing::spawn_program(
        args, testing::environment_with(env_add, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
        {.stdout_fd = out_fd, .stderr_file = err});
    // The child writes through its own copy of the descriptor, so this one can go as soon as the
    // start has been tried.
    if (out_fd >= 0) close(out_fd);
    Ended ended;
    if (pid < 0) return ended;
    // Waiting comes before reading, or the files might be read half written.
    ended.status = testing::wait_or_kill(pid, std::chrono::seconds(60));
    ended.out = read_all(out);
    ended.err = read_all(err);
    return ended;
}

// Counts line ends, so text after the last newline adds nothing: "a\nb" gives 1.
int lines_of(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n' ? 1 : 0;
    return n;
}

TEST(CommandLine, EachWayOfEndingHasItsStatus) {
    const testing::TempDir folder;
    // Lies outside the loop because the file is looked for once all cases have run.
    const std::string shot = (folder.path() / "shot.png").string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        int status;
        std::string err_names;  // what standard error must name (empty: anything)
    };
    const std::vector<Case> cases = {
        {"a person's start without a display", {}, {}, 1, "no display is available"},
        {"a window size without its height", {"--window-size", "12x"}, {}, 2, "--window-size"},
        {"a colour scheme that is not one", {"--color-scheme", "blue"}, {}, 2, "--color-scheme"},
        {"a frame count that is not a number", {"--frames", "x"}, {}, 2, "--frames"},
        {"an option it does not have", {"--fullscreen"}, {}, 2, "--fullscreen"},
        {"a scene it does not have", {"--scene", "printer"}, {}, 2, "--scene"},
        {"an option without its value", {"--scene", "print", "--screenshot"}, {}, 2, "--screenshot"},
        {"the options asked for", {"--help"}, {}, 0, ""},
        {"a screenshot of a scene", {"--scene", "print", "--screenshot", shot}, {"SDL_VIDEODRIVER=offscreen"}, 0, ""},
        {"a screenshot into a folder that does not exist",
         {"--scene", "print", "--screenshot", (folder.path() / "missing" / "shot.png").string()},
         {"SDL_VIDEODRIVER=offscreen"}, 1, "The screenshot could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ended ended = run_program(folder, c.args, c.env);
        EXPECT_EQ(ended.status, c.status) << ended.err;
        // Searching for an empty string succeeds at position 0, so cases without an expected text
        // pass here with any output.
        EXPECT_NE(ended.err.find(c.err_names), std::string::npos) << ended.err;
        if (c.status == 2) {
            // Refused before anything starts: the one line and nothing else.
            EXPECT_EQ(lines_of(ended.err), 1) << ended.err;
            EXPECT_EQ(ended.out, "");
        }
    }
    EXPECT_TRUE(std::filesystem::exists(shot)) << "the screenshot run wrote its picture";
}

TEST(CommandLine, HelpListsTheOptionsAndTheSixteenScenes) {
    const testing::TempDir folder;
    const Ended ended = run_program(folder, {"--help"}, {});
    ASSERT_EQ(ended.status, 0) << ended.err;
    for (const char* option : {"--scene", "--window-size", "--color-scheme", "--screenshot", "--frames", "--help"}) {
        EXPECT_NE(ended.out.find(option), std::string::npos) << option << " in\n" << ended.out;
    }
    const char* const scenes[] = {"active",      "attention",     "empty",         "narrow",
                                  "queue",       "device",        "discovery",     "print",
                                  "print-narrow", "scan",         "scan-result",   "scan-result-narrow",
                                  "history",     "diagnostics",   "service-error", "service-error-narrow"};
    for (const char* scene : scenes) {
        // The name must fill a whole line after two spaces. A plain search for "print" would be
        // satisfied by "print-narrow" even if the scene itself were not listed.
        EXPECT_NE(ended.out.find("\n  " + std::string(scene) + "\n"), std::string::npos) << scene << " in\n" << ended.out;
    }
}

}  // namespace
}  // namespace pagewell::window_test
