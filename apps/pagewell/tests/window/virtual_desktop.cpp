/*
 * Runs the program in a box with its own process and mount namespaces and its own X display, and
 * uses it as a person would. Input goes in through xdotool; what the screen shows comes back
 * through a JSON layout report, read afresh for each question. The constructor starts the box and
 * learns its display number. After that find_window must succeed before resize, click or
 * scroll_down, which address the window by the id it stores. The destructor ends the box and
 * deletes its folder.
 */
#include "virtual_desktop.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "pagewell/testing/spawn.hpp"

namespace pagewell::window_test {
namespace {

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env_add, int stdout_fd) {
    return testing::spawn_program(argv, testing::environment_with(env_add), {.stdout_fd = stdout_fd});
}

bool on_path(const std::string& program) {
    // Asked of a shell because "command -v" is a shell builtin. The name is pasted into the
    // command, so it must be a plain word.
    return run({"sh", "-c", "command -v " + program + " >/dev/null"}).status == 0;
}

std::string xdotool_number(double value) { return std::to_string(static_cast<long>(value + 0.5)); }

}  // namespace

// Runs a program to its end and collects its standard output. The status keeps its initial value
// when the pipe or the start fails, or when a signal ends the program, so callers compare it with
// 0.
CommandResult run(const std::vector<std::string>& argv, const std::vector<std::string>& env_add) {
    int pipe_fds[2];
    CommandResult result;
    if (pipe(pipe_fds) != 0) return result;
    const int pid = spawn(argv, env_add, pipe_fds[1]);
    // Our copy of the write end has to go before the reading starts; while it is open, read never
    // reports the end of the output and the loop would hang.
    close(pipe_fds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    if (pid < 0) return result;
    int status = 0;
    // Waiting comes after the output is drained: a program that writes more than the pipe holds
    // would otherwise block, and both sides would wait for each other.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::optional<std::string> missing_prerequisite() {
    if (std::getenv("PAGEWELL_TEST_SERVICES") == nullptr) return "the test print server is not running";
    for (const char* tool : {"Xvfb", "xdotool", "unshare", "dbus-run-session", "lpadmin", "lpstat"}) {
        if (!on_path(tool)) return std::string(tool) + " is not installed";
    }
    if (!std::filesystem::exists("/usr/libexec/xdg-desktop-portal")) return "the desktop portal is not installed";
    if (!std::filesystem::exists("/usr/libexec/xdg-desktop-portal-gtk")) return "the portal's GTK chooser is not installed";
    // Tried out rather than looked up, since an installed unshare may still be refused namespaces
    // by the system.
    if (run({"unshare", "--pid", "--fork", "--mount", "true"}).status != 0) return "no namespaces for the desktop";
    return std::nullopt;
}

bool Seen::whole_in_view() const {
    // Compared exactly, because any clipping changes an edge: a control from 100 to 140 that is
    // cut off at 130 is not whole. One without a visible part never is.
    return visible && (*visible)[0] == rect[0] && (*visible)[1] == rect[1] && (*visible)[2] == rect[2] &&
           (*visible)[3] == rect[3];
}

VirtualDesktop::VirtualDesktop(const std::vector<std::string>& program_args, const std::vector<std::string>& env_add,
                               bool box_outlives_program) {
    // The process id keeps test programs apart, the random number the desktops within one, as when
    // a test opens two side by side.
    folder_ = std::filesystem::temp_directory_path() / ("pagewell-window-" + std::to_string(getpid()) + "-" +
                                                       std::to_string(std::rand()));
    std::filesystem::create_directories(folder_ / "home");
    std::filesystem::create_directories(folder_ / "run");
    // A runtime directory has to belong to its user alone, so the default permissions are
    // replaced.
    std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
    report_path_ = folder_ / "layout.json";
    // The X server picks a free display itself and the box writes its number here: tests that
    // start side by side cannot pick the same one.
    const std::filesystem::path display_file = folder_ / "display";

    // Only children of unshare enter the new process namespace, hence --fork. With --kill-child
    // that child dies when unshare does, which is what the destructor relies on.
    std::vector<std::string> argv = {"unshare", "--pid", "--fork", "--mount", "--kill-child", "--",
                                     "bash", PAGEWELL_DESKTOP_BOX, display_file.string(),
                                     PAGEWELL_WITH_SESSION_BUS};
    // The word "box" becomes the shell's $0, so the program and its arguments, appended below,
    // become "$@". The sleep keeps the box up for as long as ten minutes after the program ends.
    if (box_outlives_program) argv.insert(argv.end(), {"bash", "-c", "\"$@\"; sleep 600", "box"});
    argv.push_back(PAGEWELL_PROGRAM);
    argv.insert(argv.end(), program_args.begin(), program_args.end());
    std::vector<std::string> env = {"HOME=" + (folder_ / "home").string(),
                                    "XDG_RUNTIME_DIR=" + (folder_ / "run").string(),
                                    "VASK_UI_LAYOUT_REPORT=" + report_path_.string(), "GTK_A11Y=none",
                                    "NO_AT_BRIDGE=1"};
    env.insert(env.end(), env_add.begin(), env_add.end());
    box_pid_ = spawn(argv, env, -1);
    // Waits up to ten seconds (400 times 25 ms). A file that is absent or still empty fails the
    // read and is tried again.
    for (int i = 0; i < 400 && display_ == 0; ++i) {
        std::ifstream in(display_file);
        int number = 0;
        if (in >> number && number > 0) {
            display_ = number;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
}

VirtualDesktop::~VirtualDesktop() {
    if (box_pid_ > 0) {
        // The box's leader ignores the polite signals while it waits; its first process dies with
        // it, and everything else in the box with that one.
        kill(box_pid_, SIGKILL);
        int status = 0;
        waitpid(box_pid_, &status, 0);
    }
    // With an error code remove_all reports a failure there instead of throwing, which a
    // destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::vector<std::string> VirtualDesktop::display_env() const { return {"DISPLAY=:" + std::to_string(display_)}; }

std::optional<nlohmann::json> VirtualDesktop::report() const {
    std::ifstream in(report_path_);
    if (!in) return std::nullopt;
    // Parsing without exceptions turns text that is not whole JSON, such as a file caught
    // half-written, into a discarded value. That counts as no report, and wait_until simply looks
    // again.
    nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

std::vector<Seen> VirtualDesktop::widgets() const {
    std::vector<Seen> out;
    const std::optional<nlohmann::json> r = report();
    if (!r || !r->contains("widgets")) return out;
    for (const auto& w : (*r)["widgets"]) {
        Seen seen;
        seen.kind = w.value("kind", "");
        // The entry must have "key" and "visible", but either may hold something else, such as
        // null; the key then stays empty and the visible part unset.
        if (w["key"].is_string()) seen.key = w["key"].get<std::string>();
        seen.label = w.value("label", "");
        for (int i = 0; i < 4; ++i) seen.rect[i] = w["rect"][i].get<double>();
        if (w["visible"].is_array()) {
            seen.visible = std::array<double, 4>{w["visible"][0].get<double>(), w["visible"][1].get<double>(),
                                                 w["visible"][2].get<double>(), w["visible"][3].get<double>()};
        }
        out.push_back(std::move(seen));
    }
    return out;
}

bool VirtualDesktop::wait_until(const std::function<bool(const std::vector<Seen>&)>& test,
                                std::chrono::milliseconds limit, std::chrono::milliseconds step) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The test also runs while there is no report yet, with an empty list, so it must cope with
    // that. The limit is checked between looks: a slow test can run past it, and a limit of zero
    // never looks at all.
    while (std::chrono::steady_clock::now() < deadline) {
        if (test(widgets())) return true;
        std::this_thread::sleep_for(step);
    }
    return false;
}

// Gives a copy of the first match at this moment; once the screen scrolls or changes, its position
// is out of date and must be looked up again.
std::optional<Seen> VirtualDesktop::find(const std::string& key) const {
    for (const Seen& w : widgets()) {
        if (w.key == key) return w;
    }
    return std::nullopt;
}

std::optional<Seen> VirtualDesktop::find_label(const std::string& label) const {
    for (const Seen& w : widgets()) {
        if (w.label == label) return w;
    }
    return std::nullopt;
}

bool VirtualDesktop::find_window(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // The anchors keep out windows that merely have the name in a longer title. Matches come
        // one id a line, and the first is taken.
        const CommandResult found = run({"xdotool", "search", "--name", "^Pagewell$"}, display_env());
        if (found.status == 0 && !found.output.empty()) {
            window_id_ = found.output.substr(0, found.output.find('\n'));
            // Into the screen's corner, so that every point of it can be pointed at.
            run({"xdotool", "windowmove", "--sync", window_id_, "0", "0"}, display_env());
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Success means that the X window was resized; the program lays itself out afterwards, so callers
// also wait for the new size in the report.
bool VirtualDesktop::resize(int width, int height) {
    return run({"xdotool", "windowsize", "--sync", window_id_, std::to_string(width), std::to_string(height)},
               display_env())
               .status == 0;
}

// Coordinates count from the window's corner in its own pixels, so on a scaled desktop the caller
// multiplies layout positions first.
void VirtualDesktop::click(double x, double y) {
    run({"xdotool", "mousemove", "--window", window_id_, xdotool_number(x), xdotool_number(y)}, display_env());
    run({"xdotool", "click", "1"}, display_env());
}

void VirtualDesktop::scroll_down(double x, double y, int notches) {
    run({"xdotool", "mousemove", "--window", window_id_, xdotool_number(x), xdotool_number(y)}, display_env());
    // Button 5 is the wheel turned down in X, and each click of it is one notch.
    run({"xdotool", "click", "--repeat", std::to_string(notches), "--delay", "30", "5"}, display_env());
}

// Looks once, without waiting. The title is a pattern that may match any part of a window's name.
bool VirtualDesktop::shows_window_named(const std::string& title) const {
    const CommandResult found = run({"xdotool", "search", "--onlyvisible", "--name", title}, display_env());
    return found.status == 0 && !found.output.empty();
}

// True means that the window was found and the keys were sent, not that it took them; callers look
// for the effect and may type again.
bool VirtualDesktop::type_into_window_named(const std::string& title, const std::string& text) {
    CommandResult found;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        found = run({"xdotool", "search", "--onlyvisible", "--name", title}, display_env());
        if (found.status == 0 && !found.output.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The loop ends on a match or at the deadline, and the last search tells which.
    if (found.status != 0 || found.output.empty()) return false;
    const std::string id = found.output.substr(0, found.output.find('\n'));
    // A chooser that has just been mapped may not take keys yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Without a window manager the keyboard follows the pointer; put it over the chooser too.
    run({"xdotool", "mousemove", "--window", id, "200", "200"}, display_env());
    run({"xdotool", "windowfocus", "--sync", id}, display_env());
    // Control+L opens the chooser's location field with what it holds selected, so a second try
    // replaces a path that a busy machine mangled instead of adding to it.
    run({"xdotool", "key", "ctrl+l"}, display_env());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    run({"xdotool", "type", "--delay", "40", text}, display_env());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run({"xdotool", "key", "Return"}, display_env());
    return true;
}

}  // namespace pagewell::window_test
