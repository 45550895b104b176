// page_show [--dpi N] [--settle-ms N] [--png FILE]
//
// How long the window's thread is held while busy A4 colour pages at --dpi (600) come onto the
// review screen. Each step is what a round of the window does: the surface's update, a layout
// and a whole frame painted at 1280 by 800 on an image surface. Steps run one a millisecond from
// the request until --settle-ms (1000) after the result was taken in, so that a picture finished
// in the background is painted within the measurement.
//
// Prints one JSON object; for each of "rotate" (a page turned by "Rotate right" comes back),
// "crop" (a page cut by "Apply crop" comes back),
// "scan" (a scanned page arrives), "next" (to a page not shown before) and "previous" (back to
// the page shown before it): "longest_step_ms", "arrival_step_ms" (the step that took the
// result in), "steps", "pictures_made" (pictures the painter's background worker finished during
// the steps) and "peak_above_before_mb" (the process's resident high-water mark during the steps,
// above its resident size just before the request). --png writes the last frame after the move
// to the next page, to look at.
#include <cairo.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "busy_page.hpp"
#include "memory_use.hpp"
#include "review_surface.hpp"
#include "model/message.hpp"
#include "surface/pagewell.hpp"
#include "vask_ui/paint/cairo_painter.hpp"
#include "vask_ui/theme/theme.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using pagewell::surface::Pagewell;
namespace msg = pagewell::model::msg;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class Frame {
public:
    Frame() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)) {}
    ~Frame() { cairo_surface_destroy(surface_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // One round of the window: news, layout, the whole frame.
    void step(Pagewell& surface) {
        surface.update();
        const vask_ui::widget::LayoutContext context{&measurer_, vask_ui::Size{kWidth, kHeight}};
        surface.apply_layout(vask_ui::Rect{0, 0, kWidth, kHeight}, context);
        cairo_t* cr = cairo_create(surface_);
        {
            vask_ui::paint::CairoPainter painter(cr);
            painter.fill_rect(vask_ui::Rect{0, 0, kWidth, kHeight}, theme_.background);
            const vask_ui::widget::DrawContext draw{vask_ui::Rect{0, 0, kWidth, kHeight}};
            surface.draw_with_presence(painter, theme_, 1.0, 1.0, draw);
            surface.draw_overlay(painter, theme_, 1.0, 1.0, draw);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
        surface.mark_drawn();
    }

    bool write_png(const char* path) const { return cairo_surface_write_to_png(surface_, path) == CAIRO_STATUS_SUCCESS; }

private:
    cairo_surface_t* surface_;
    vask_ui::paint::PangoMeasurer measurer_;
    vask_ui::theme::Theme theme_ = vask_ui::theme::Theme::light();
};

struct Timing {
    double longest_step_ms = 0;
    double arrival_step_ms = 0;
    unsigned long steps = 0;
    std::uint64_t pictures_made = 0;
    double peak_above_before_mb = 0;
};

// Steps from `request` until `arrived` holds, then for `settle` more.
Timing run(Pagewell& surface, Frame& frame, const std::function<void()>& request,
           const std::function<bool()>& arrived, std::chrono::milliseconds settle) {
    Timing timing;
    const long before_kb = pdf_build::resident_kb();
    const std::uint64_t pictures_before = vask_ui::paint::background_pictures_ready();
    (void)pdf_build::reset_peak_resident();
    const Clock::time_point start = Clock::now();
    request();
    frame.step(surface);
    timing.longest_step_ms = ms_between(start, Clock::now());
    timing.steps = 1;
    bool seen = arrived();
    if (seen) timing.arrival_step_ms = timing.longest_step_ms;
    Clock::time_point until = seen ? Clock::now() + settle : Clock::time_point::max();
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Clock::time_point call = Clock::now();
        frame.step(surface);
        const double took = ms_between(call, Clock::now());
        timing.longest_step_ms = std::max(timing.longest_step_ms, took);
        ++timing.steps;
        if (!seen && arrived()) {
            seen = true;
            timing.arrival_step_ms = took;
            until = Clock::now() + settle;
        }
    }
    timing.peak_above_before_mb = static_cast<double>(pdf_build::peak_resident_kb() - before_kb) / 1024.0;
    timing.pictures_made = vask_ui::paint::background_pictures_ready() - pictures_before;
    return timing;
}

// Steps for a while so that the page on screen is fully drawn before anything is measured.
void settle(Pagewell& surface, Frame& frame, std::chrono::milliseconds settle) {
    const Clock::time_point until = Clock::now() + settle;
    while (Clock::now() < until) {
        frame.step(surface);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void print(const char* name, const Timing& t, bool last) {
    std::printf("  \"%s\": {\"longest_step_ms\": %.1f, \"arrival_step_ms\": %.1f, \"steps\": %lu, "
                "\"pictures_made\": %llu, \"peak_above_before_mb\": %.1f}%s\n",
                name, t.longest_step_ms, t.arrival_step_ms, t.steps, static_cast<unsigned long long>(t.pictures_made),
                t.peak_above_before_mb, last ? "" : ",");
}

bool parse_number(std::string_view text, unsigned& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned dpi = 600;
    unsigned settle_ms = 1000;
    const char* png = nullptr;
    for (int k = 1; k < argc; k += 2) {
        const std::string_view arg = argv[k];
        const bool ok = k + 1 < argc && ((arg == "--dpi" && parse_number(argv[k + 1], dpi)) ||
                                         (arg == "--settle-ms" && parse_number(argv[k + 1], settle_ms)) ||
                                         (arg == "--png" && (png = argv[k + 1]) != nullptr));
        if (!ok) {
            std::fprintf(stderr, "usage: page_show [--dpi N] [--settle-ms N] [--png FILE]\n");
            return 2;
        }
    }
    const std::chrono::milliseconds after(settle_ms);
    Frame frame;

    // A page edited by `request` comes back as a new picture (or a notice).
    auto time_edit = [&](std::uint32_t seed, const std::function<void(Pagewell&)>& request) {
        Pagewell surface = page_edit::review_surface({page_edit::busy_page(dpi, seed)});
        settle(surface, frame, after);
        const pagewell::model::SharedBytes before = surface.pages[0].encoded;
        return run(
            surface, frame, [&] { request(surface); },
            [&] { return surface.pages[0].encoded != before || surface.notice.has_value(); }, after);
    };
    const Timing rotate = time_edit(1, [](Pagewell& s) { s.apply_message(msg::RotatePage{}); });
    const Timing crop = time_edit(6, [](Pagewell& s) {
        (void)s.crop.publish(vask_ui::widget::image_crop::CropSelection{0.1, 0.1, 0.9, 0.9});
        s.apply_message(msg::ApplyCrop{});
    });

    Timing scan;
    {
        Pagewell surface = page_edit::review_surface({page_edit::busy_page(dpi, 2)});
        settle(surface, frame, after);
        pagewell::model::ScannedPage scanned = page_edit::busy_page(dpi, 3);
        scan = run(
            surface, frame, [&] { surface.message_tx.send(msg::ScanFinished{std::move(scanned)}); },
            [&] { return surface.pages.size() == 2; }, after);
    }

    Timing next;
    Timing previous;
    {
        Pagewell surface = page_edit::review_surface({page_edit::busy_page(dpi, 4), page_edit::busy_page(dpi, 5)});
        settle(surface, frame, after);
        next = run(
            surface, frame, [&] { surface.apply_message(msg::NextPage{}); },
            [&] { return surface.page_index == 1; }, after);
        if (png != nullptr && !frame.write_png(png)) std::fprintf(stderr, "page_show: %s could not be written\n", png);
        previous = run(
            surface, frame, [&] { surface.apply_message(msg::PreviousPage{}); },
            [&] { return surface.page_index == 0; }, after);
    }

    std::printf("{\n  \"dpi\": %u,\n", dpi);
    print("rotate", rotate, false);
    print("crop", crop, false);
    print("scan", scan, false);
    print("next", next, false);
    print("previous", previous, true);
    std::printf("}\n");
    return 0;
}
