/*
 * Turns a widget tree into a JSON report of where each reported control lies and how much of it
 * shows. A caller gets the target path from the environment, then hands it to the writer, which
 * builds the text through describe and a depth-first walk of the tree. The walk carries down the
 * region still visible, so clips add up from the window to the leaves. Nothing is kept between
 * calls.
 */
#include "vask_ui/launch/layout_report.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace vask_ui::launch::layout_report {
namespace {

using nlohmann::json;

// Rectangles that merely touch count as apart: x ranges 0..10 and 10..20 give x0 = x1 = 10, so the
// result is empty.
std::optional<Rect> intersect(const Rect& a, const Rect& b) {
    const Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (!(r.x1 > r.x0) || !(r.y1 > r.y0)) return std::nullopt;
    return r;
}

json rect_json(const Rect& r) { return json::array({r.x0, r.y0, r.x1, r.y1}); }

// An absent region means an ancestor's clip left nothing to see. The walk still goes on below it,
// so hidden widgets are listed with a null "visible" while "rect" keeps their full bounds.
void visit(widget::Widget& widget, const std::optional<Rect>& region, json& out) {
    const Rect rect = widget.get_rect();
    const widget::AccessibilityDescription description = widget.accessibility();
    const std::optional<std::string> key = widget.widget_id();
    if (!description.label.empty() || key || widget.is_focusable()) {
        const std::optional<Rect> seen = region ? intersect(rect, *region) : std::nullopt;
        out.push_back(json{{"kind", std::string(widget.short_type_name())},
                           {"key", key ? json(*key) : json(nullptr)},
                           {"label", description.label},
                           {"rect", rect_json(rect)},
                           {"visible", seen ? rect_json(*seen) : json(nullptr)},
                           {"focused", widget.is_focused()},
                           {"focusable", widget.is_focusable()},
                           {"enabled", widget.is_enabled()}});
    }
    std::optional<Rect> inner = region;
    // The clip narrows the children's region, not the widget's own entry above. With a region
    // 0..100 wide and a clip 0..50, a child at 60..80 is reported as not visible.
    if (std::optional<Rect> clip = widget.child_clip_rect()) inner = inner ? intersect(*inner, *clip) : std::nullopt;
    for (widget::Widget* child : widget.children_mut()) {
        if (child != nullptr) visit(*child, inner, out);
    }
}

}  // namespace

std::optional<std::string> target_from_environment() {
    const char* path = std::getenv("VASK_UI_LAYOUT_REPORT");
    if (path == nullptr || path[0] == '\0') return std::nullopt;
    return std::string(path);
}

std::string describe(widget::Widget& root, const Frame& frame) {
    json widgets = json::array();
    visit(root, Rect{0, 0, frame.width, frame.height}, widgets);
    const json report{{"window", {{"width", frame.width}, {"height", frame.height},
                                  {"pointer_scale", frame.pointer_scale}, {"dark", frame.dark}}},
                      {"widgets", widgets}};
    // Labels and keys may hold bytes from outside that are not UTF-8.
    return report.dump(1, ' ', false, json::error_handler_t::replace);
}

void write(const std::string& path, widget::Widget& root, const Frame& frame) noexcept {
    std::error_code ec;
    std::string temporary;
    try {
        const std::string text = describe(root, frame);
        // The process id keeps two programs with the same target from sharing a temporary file. It
        // lies beside the target, so the rename stays in one directory and a reader finds the old
        // report or the whole new one.
        temporary = path + ".part" + std::to_string(getpid());
        std::ofstream out(temporary, std::ios::trunc);
        out << text;
        out.close();
        // Checked after close, because buffered text may fail to reach the disk only then.
        if (out) {
            std::filesystem::rename(temporary, path, ec);
            if (!ec) return;
        }
    } catch (...) {
        // A report is for tests that watch the window; the window must never end over one.
    }
    if (!temporary.empty()) std::filesystem::remove(temporary, ec);
}

}  // namespace vask_ui::launch::layout_report
