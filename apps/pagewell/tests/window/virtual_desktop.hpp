#pragma once

// The real program in a virtual display, driven from outside as a person would: xdotool moves
// the pointer and types, and the toolkit's layout report says where every control is and how
// much of it the window shows.

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pagewell::window_test {

struct CommandResult {
    int status = -1;
    std::string output;  // standard output
};

// Runs a program (looked up on PATH) with extra environment entries and waits for it.
CommandResult run(const std::vector<std::string>& argv, const std::vector<std::string>& env_add = {});

// Why the virtual desktop cannot run here (a missing tool or service), or nothing.
std::optional<std::string> missing_prerequisite();

// One widget of the layout report.
struct Seen {
    std::string kind;
    std::string key;
    std::string label;
    double rect[4] = {0, 0, 0, 0};
    std::optional<std::array<double, 4>> visible;
    bool whole_in_view() const;
    double centre_x() const { return (rect[0] + rect[2]) / 2.0; }
    double centre_y() const { return (rect[1] + rect[3]) / 2.0; }
};

class VirtualDesktop {
public:
    // Starts the program (no scene: a person's start) in a virtual display of its own. The box
    // and everything in it end with the program, unless `box_outlives_program`: then what the
    // program leaves behind goes on running until the box ends with this object.
    explicit VirtualDesktop(const std::vector<std::string>& program_args = {},
                            const std::vector<std::string>& env_add = {}, bool box_outlives_program = false);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::vector<std::string> display_env() const;

    // The latest report, or nothing before the first frame.
    std::optional<nlohmann::json> report() const;
    std::vector<Seen> widgets() const;
    // Polls the report until the test holds (up to the limit); the widgets it last saw.
    bool wait_until(const std::function<bool(const std::vector<Seen>&)>& test,
                    std::chrono::milliseconds limit = std::chrono::seconds(30),
                    std::chrono::milliseconds step = std::chrono::milliseconds(50)) const;
    std::optional<Seen> find(const std::string& key) const;
    std::optional<Seen> find_label(const std::string& label) const;

    // The program's window, found by its title; resized (the window units of the report).
    bool find_window(std::chrono::milliseconds limit = std::chrono::seconds(30));
    const std::string& window_id() const { return window_id_; }
    bool resize(int width, int height);
    void click(double x, double y);  // in the window's units
    void scroll_down(double x, double y, int notches);
    // Types into the window of that title once it shows, after giving it the keyboard, then
    // presses Enter; false when no such window came.
    bool type_into_window_named(const std::string& title, const std::string& text);
    bool shows_window_named(const std::string& title) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path report_path_;
    int display_ = 0;
    int box_pid_ = -1;
    std::string window_id_;
};

}  // namespace pagewell::window_test
