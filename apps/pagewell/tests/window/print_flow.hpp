#pragma once

// What the window tests that print share: a queue at the test print server that holds its jobs
// so they can be looked at, a picture to print, and the way from the dashboard's Print through
// the desktop's chooser to the print screen.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "virtual_desktop.hpp"

namespace pagewell::window_test {

bool has_key(const std::vector<Seen>& widgets, const std::string& key);

// Clicks the control (at `scale` window units per layout unit) until the screen shows what the
// click leads to; a busy machine may lose a click that comes while the window is still settling.
bool click_until(VirtualDesktop& desktop, const Seen& control,
                 const std::function<bool(const std::vector<Seen>&)>& shown, double scale = 1.0);

// A queue at the test print server that keeps each job printing, so the job can be seen there.
// Its name sorts first, so it is the first printer the print screen offers; the tests on a
// virtual desktop take turns (their CTest resource lock), so only one such queue is there at a
// time.
class HeldQueue {
public:
    HeldQueue();
    ~HeldQueue();
    HeldQueue(const HeldQueue&) = delete;
    HeldQueue& operator=(const HeldQueue&) = delete;

    bool made() const { return made_; }
    const std::string& name() const { return name_; }
    bool has_job() const;
    // The copies that each job not yet finished asks for, as the print server holds them.
    std::vector<int> copies_of_jobs(const std::filesystem::path& scratch) const;

private:
    std::string name_;
    bool made_ = false;
};

// A picture to print, made in the folder.
std::string write_picture(const std::filesystem::path& folder);

// From the dashboard: presses Print, picks the picture in the desktop's chooser and waits for
// its preview on the print screen. An empty answer when it got there, else what went wrong.
std::string open_print_screen_with(VirtualDesktop& desktop, const std::string& picture);

}  // namespace pagewell::window_test
