// vask_ui_window_shot WINDOW_ID FILE.png
//
// Writes the pixels that the X11 window (a decimal or 0x hexadecimal id, as xdotool prints
// it) shows now as a PNG file, at the window's size. Exit status 0 on success, 1 with a line
// on standard error otherwise.

#include <X11/Xlib.h>
#include <cairo-xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

int fail(const char* why) {
    std::fprintf(stderr, "vask_ui_window_shot: %s\n", why);
    return 1;
}

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: vask_ui_window_shot WINDOW_ID FILE.png");
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0' || id == 0) return fail("the window id is not a number");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return fail("no X display");
    XSetErrorHandler(ignore_x_error);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, static_cast<Window>(id), &attributes) == 0) {
        XCloseDisplay(display);
        return fail("no such window");
    }
    cairo_surface_t* window = cairo_xlib_surface_create(display, static_cast<Window>(id), attributes.visual,
                                                        attributes.width, attributes.height);
    // Copied into memory first: the window's surface reads the server only when painted from.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, window, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const cairo_status_t written = cairo_surface_write_to_png(image, argv[2]);
    cairo_surface_destroy(image);
    cairo_surface_destroy(window);
    XCloseDisplay(display);
    if (written != CAIRO_STATUS_SUCCESS) return fail(cairo_status_to_string(written));
    return 0;
}
