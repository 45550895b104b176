#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "pagewell/testing/hostile_files.hpp"
#include "print_flow.hpp"
#include "virtual_desktop.hpp"

namespace pagewell::window_test {
namespace {

using namespace std::chrono_literals;

struct Process {
    pid_t pid = 0;
    pid_t parent = 0;
};

std::string read_whole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The preview helper drawing `document`, wherever it runs; none when there is none.
std::optional<Process> helper_for(const std::filesystem::path& document) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = read_whole(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(pagewell-previe)") == std::string::npos) continue;
        if (read_whole(entry.path() / "cmdline").find(document.string()) == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        Process found{static_cast<pid_t>(std::stol(id)), 0};
        if (rest >> state >> found.parent && state != 'Z') return found;
    }
    return std::nullopt;
}

class ProgramEndsWhilePreviewing : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (std::optional<std::string> missing = missing_prerequisite()) {
            if (std::getenv("CI") != nullptr) FAIL() << *missing;
            GTEST_SKIP() << *missing;
        }
    }
};

// A document whose drawing keeps its helper busy far beyond its time limit is chosen in the
// desktop's chooser; the program then ends by the signal while the helper draws.
TEST_P(ProgramEndsWhilePreviewing, TheHelperIsGoneWithinTwoSeconds) {
    // The box stays after the program, as a desktop session does: its end would take the
    // helper with it.
    VirtualDesktop desktop({}, {}, true);
    ASSERT_TRUE(desktop.wait_until([](const auto& widgets) {
        for (const Seen& w : widgets) {
            if (w.key == "pagewell.print" && w.whole_in_view()) return true;
        }
        return false;
    })) << "the dashboard never came";
    ASSERT_TRUE(desktop.find_window());
    const std::filesystem::path document = desktop.folder() / "expanding.pdf";
    pagewell::testing::write_expanding_pdf(document, std::uint64_t{400} << 20);

    const std::string chooser = "Choose a document to print";
    // A busy machine may lose a click, or keys typed while a window settles: try again.
    const std::optional<Seen> print = desktop.find("pagewell.print");
    ASSERT_TRUE(print);
    ASSERT_TRUE(click_until(desktop, *print, [&](const auto&) { return desktop.shows_window_named(chooser); }))
        << "the desktop's file chooser did not open";
    std::optional<Process> helper;
    for (int attempt = 0; attempt < 3 && !helper && desktop.shows_window_named(chooser); ++attempt) {
        desktop.type_into_window_named(chooser, document.string());
        for (int i = 0; i < 100 && !helper; ++i) {
            helper = helper_for(document);
            if (!helper) std::this_thread::sleep_for(100ms);
        }
    }
    ASSERT_TRUE(helper) << "the chosen document's preview never started";

    ASSERT_EQ(::kill(helper->parent, GetParam()), 0) << "the program is gone already";
    const auto ended = std::chrono::steady_clock::now();
    while (helper_for(document) && std::chrono::steady_clock::now() - ended < 2s) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(helper_for(document)) << "the helper outlived the program by more than two seconds";
    if (helper_for(document)) ::kill(helper->pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndsWhilePreviewing, ::testing::Values(SIGTERM, SIGINT, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace pagewell::window_test
