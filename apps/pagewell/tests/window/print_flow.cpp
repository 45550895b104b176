/*
 * Takes a picture from the dashboard to the print screen, and looks at the resulting jobs on the
 * print server. The way through the window pairs each click or typed path with a wait for what it
 * should bring up, and tries again when nothing comes. The queue is handled through the print
 * server's command-line tools and lives as long as its HeldQueue object. Failures come back as
 * false, an empty list or a message, for the tests to assert on.
 */
#include "print_flow.hpp"

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pagewell::window_test {

bool has_key(const std::vector<Seen>& widgets, const std::string& key) {
    for (const Seen& w : widgets) {
        if (w.key == key) return true;
    }
    return false;
}

bool click_until(VirtualDesktop& desktop, const Seen& control,
                 const std::function<bool(const std::vector<Seen>&)>& shown, double scale) {
    // Each click gets up to 20 seconds, so a control that leads nowhere costs about a minute. The
    // position is the one the caller found and is not looked up again, so the control must stay
    // put between tries. With a scale of 2, a centre at (100, 50) is clicked at (200, 100).
    for (int attempt = 0; attempt < 3; ++attempt) {
        desktop.click(scale * control.centre_x(), scale * control.centre_y());
        if (desktop.wait_until(shown, std::chrono::seconds(20))) return true;
    }
    return false;
}

// The process id keeps queues of different test programs apart; two objects in one process would
// share a name. The -E after -p enables the queue and lets it accept jobs.
HeldQueue::HeldQueue() : name_("AAA_window_" + std::to_string(getpid())) {
    const char* scheme = std::getenv("PAGEWELL_TEST_HOLD_BACKEND");
    made_ = run({"lpadmin", "-p", name_, "-E", "-v", std::string(scheme ? scheme : "pagewell-hold") + ":/", "-m",
                 "drv:///sample.drv/generic.ppd"})
                .status == 0;
}

// Runs even if the queue was not made, and ignores how the commands end.
HeldQueue::~HeldQueue() {
    run({"cancel", "-a", name_});
    run({"lpadmin", "-x", name_});
}

bool HeldQueue::has_job() const {
    const CommandResult jobs = run({"lpstat", "-o", name_});
    // Jobs are listed as the queue's name, a dash and a number, such as AAA_window_123-7. An idle
    // queue also gives status 0, so the output has to be searched.
    return jobs.status == 0 && jobs.output.find(name_ + "-") != std::string::npos;
}

std::vector<int> HeldQueue::copies_of_jobs(const std::filesystem::path& scratch) const {
    const std::filesystem::path request = scratch / "copies.test";
    {
        // The inner block closes the stream, so the request is fully on disk before ipptool reads
        // it.
        std::ofstream out(request);
        out << "{\n OPERATION Get-Jobs\n GROUP operation-attributes-tag\n"
               " ATTR charset attributes-charset utf-8\n ATTR naturalLanguage attributes-natural-language en\n"
               " ATTR uri printer-uri $uri\n ATTR keyword which-jobs not-completed\n"
               " ATTR keyword requested-attributes copies\n STATUS successful-ok\n DISPLAY copies\n}\n";
    }
    const char* server = std::getenv("CUPS_SERVER");
    const std::string uri = "ipp://" + std::string(server ? server : "localhost") + "/printers/" + name_;
    // One line a job after the header: the attribute's value.
    const CommandResult answer = run({"ipptool", "-c", uri, request.string()});
    std::vector<int> copies;
    std::istringstream lines(answer.output);
    std::string line;
    // The first line is the column's name: an answer of "copies" and then "3" gives {3}.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty()) copies.push_back(std::atoi(line.c_str()));
    }
    return copies;
}

std::string write_picture(const std::filesystem::path& folder) {
    const std::string path = (folder / "holiday.png").string();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 240, 160);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

std::string open_print_screen_with(VirtualDesktop& desktop, const std::string& picture) {
    const std::optional<Seen> print = desktop.find("pagewell.print");
    if (!print || !print->whole_in_view()) return "the dashboard's Print is not in sight";
    // The chooser is a window of its own and not part of the program's layout report, so the test
    // ignores the widgets and asks the X server.
    if (!click_until(desktop, *print, [&](const auto&) { return desktop.shows_window_named("Choose a document to print"); })) {
        return "the desktop's file chooser did not open";
    }
    // The desktop portal's own chooser: type the path, press Enter.
    if (!desktop.type_into_window_named("Choose a document to print", picture)) {
        return "the desktop's file chooser did not open";
    }
    const std::string shown = "Preview of " + std::filesystem::path(picture).filename().string();
    const auto previewed = [&](const auto& widgets) {
        for (const Seen& w : widgets) {
            if (w.kind == "Image" && w.label == shown) return true;
        }
        return false;
    };
    // A busy machine may drop keys typed while the chooser settles: type again while it is still
    // waiting for a path.
    for (int attempt = 0; attempt < 3 && !desktop.wait_until(previewed, std::chrono::seconds(15)) &&
                          desktop.shows_window_named("Choose a document to print");
         ++attempt) {
        desktop.type_into_window_named("Choose a document to print", picture);
    }
    // The loop may end just after the path was typed again, or with the chooser closed and the
    // preview still being drawn, so one last wait decides.
    if (desktop.wait_until(previewed)) return "";
    const bool chooser_open = desktop.shows_window_named("Choose a document to print");
    const auto seen = desktop.report();
    return "no preview of the chosen picture; the chooser is " + std::string(chooser_open ? "still open" : "closed") +
           "; the window shows:\n" + (seen ? seen->dump(1) : std::string("(no report)"));
}

}  // namespace pagewell::window_test
