#include <gtest/gtest.h>

#include <thread>

#include "desktop_test.hpp"
#include "print_flow.hpp"
#include "virtual_desktop.hpp"

namespace pagewell::window_test {
namespace {

using CopiesInTheWindow = DesktopTest;

// A person replaces the 1 in the copies field: click, Control+A, 3, Print.
TEST_F(CopiesInTheWindow, SelectingTheCopiesAndTypingThreePrintsThreeCopies) {
    HeldQueue queue;
    ASSERT_TRUE(queue.made());
    VirtualDesktop desktop;
    ASSERT_TRUE(desktop.wait_until([](const auto& w) { return has_key(w, "pagewell.print"); }))
        << "the dashboard never came";
    ASSERT_TRUE(desktop.find_window());
    const std::string trouble = open_print_screen_with(desktop, write_picture(desktop.folder()));
    ASSERT_TRUE(trouble.empty()) << trouble;

    // Our queue sorts first: the first option of the printer list.
    const std::optional<Seen> printers = desktop.find("pagewell.print.printer");
    ASSERT_TRUE(printers && printers->whole_in_view());
    desktop.click(printers->centre_x(), printers->centre_y());
    desktop.click(printers->centre_x(), printers->rect[3] + 4.0 + 18.0);
    ASSERT_TRUE(desktop.wait_until([](const auto& w) { return has_key(w, "pagewell.print.submit"); }))
        << "choosing the printer brought no Print";

    const std::optional<Seen> copies = desktop.find("pagewell.print.copies");
    ASSERT_TRUE(copies && copies->whole_in_view());
    EXPECT_EQ(copies->label, "Number of copies 1");
    desktop.click(copies->rect[0] + 20.0, copies->centre_y());  // on the number, not its steppers
    run({"xdotool", "key", "--delay", "60", "ctrl+a"}, desktop.display_env());
    run({"xdotool", "type", "--delay", "60", "3"}, desktop.display_env());
    // The keys are in the window's queue before the click that follows them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const std::optional<Seen> submit = desktop.find("pagewell.print.submit");
    ASSERT_TRUE(submit && submit->whole_in_view());
    desktop.click(submit->centre_x(), submit->centre_y());

    std::vector<int> held;
    for (int i = 0; i < 200 && held.empty(); ++i) {
        held = queue.copies_of_jobs(desktop.folder());
        if (held.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(held, std::vector<int>{3}) << "the print server's job asks for the copies the field showed";
}

}  // namespace
}  // namespace pagewell::window_test
