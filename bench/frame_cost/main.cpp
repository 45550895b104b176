// What one frame of each preview scene costs: the scene is laid out and painted at 1280 by 800
// on an image surface (no window, no display), the way the window paints a whole frame, and a
// message that rebuilds the scene's screen is applied and the new screen laid out and painted.
// Prints one JSON object: per scene the first frame and the medians, in milliseconds.
//
//   frame_cost [ROUNDS [SCENE]]     (ROUNDS defaults to 100; SCENE alone, "all-ready" for no name)

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/message.hpp"
#include "scenes/launch.hpp"
#include "surface/pagewell.hpp"
#include "vask_ui/paint/cairo_painter.hpp"
#include "vask_ui/theme/theme.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using pagewell::scenes::PreviewScene;
using pagewell::surface::Pagewell;
using pagewell::model::SurfaceMessage;
namespace msg = pagewell::model::msg;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// The duration is converted to a double count, so the fraction of a millisecond is kept.
double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its own copy, so sorting leaves the caller's samples in the order they were measured. An
// even count gives the mean of the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and yields 2.5. No
// samples yield 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Owns one image surface that every frame of a scene is painted on, so creating the surface is not
// part of a frame's time. Copying is deleted because two owners would destroy the same surface.
class Frame {
public:
    Frame() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)) {}
    ~Frame() { cairo_surface_destroy(surface_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    void lay_out(vask_ui::widget::Widget& root) {
        // The context holds a pointer to the measurer, which is a member and so outlives the call.
        const vask_ui::widget::LayoutContext context{&measurer_, vask_ui::Size{kWidth, kHeight}};
        root.apply_layout(vask_ui::Rect{0, 0, kWidth, kHeight}, context);
    }

    // The whole window: background, the tree, its overlays.
    void paint(const vask_ui::widget::Widget& root) {
        cairo_t* cr = cairo_create(surface_);
        const vask_ui::paint::Color& bg = theme_.background;
        cairo_set_source_rgb(cr, bg.r, bg.g, bg.b);
        // SOURCE replaces what the previous frame left on the shared surface instead of blending
        // with it. OVER is put back before the widgets draw, so that translucent colours mix with
        // what lies beneath.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        {
            // The inner scope ends the painter before the cairo context it draws through is
            // destroyed.
            vask_ui::paint::CairoPainter painter(cr);
            const vask_ui::widget::DrawContext context{vask_ui::Rect{0, 0, kWidth, kHeight}};
            root.draw_with_presence(painter, theme_, 1.0, 1.0, context);
            root.draw_overlay(painter, theme_, 1.0, 1.0, context);
        }
        cairo_destroy(cr);
        // Pending drawing is completed here, inside the time the caller measures.
        cairo_surface_flush(surface_);
    }

private:
    cairo_surface_t* surface_;
    vask_ui::paint::PangoMeasurer measurer_;
    vask_ui::theme::Theme theme_ = vask_ui::theme::Theme::light();
};

// A message after which the scene's own screen is built afresh; none where every message
// would leave the screen or start background work.
std::optional<SurfaceMessage> rebuilding_message(PreviewScene scene, const Pagewell& surface) {
    // There is no default case, so a compiler that checks switches can point out a scene added
    // later without a choice here.
    switch (scene) {
        case PreviewScene::AllReady:
        case PreviewScene::Active:
        case PreviewScene::Attention:
        case PreviewScene::Empty:
        case PreviewScene::ServiceError: return msg::ShowDashboard{};
        case PreviewScene::Queue: return msg::ShowQueue{};
        case PreviewScene::History: return msg::ShowHistory{};
        case PreviewScene::Diagnostics: return msg::ShowDiagnostics{};
        case PreviewScene::Scan:
        case PreviewScene::ScanResult: return msg::NextPage{};
        // Selects the printer that is already chosen, so repeated rounds keep the same choice;
        // with none chosen the name is empty.
        case PreviewScene::Print: return msg::SelectPrinter{surface.chosen_printer.value_or(std::string{})};
        // These scenes end in no message, which the caller reports as a null rebuild time.
        case PreviewScene::Device:
        case PreviewScene::Discovery: break;
    }
    return std::nullopt;
}

// Measures three things on the same tree, in this order: the first frame, repeated frames of the
// unchanged tree, and frames that follow a message. The messages come last because they change the
// tree the other figures are taken from.
nlohmann::json measure_scene(std::string_view name, int rounds) {
    const PreviewScene scene =
        pagewell::scenes::scene_for(name.empty() ? std::nullopt : std::optional<std::string_view>(name));
    vask_ui::widget::BoxedWidget root = pagewell::scenes::scene_root(scene);
    // The cast is unchecked, so it relies on scene_root returning a Pagewell. The root keeps
    // ownership and must outlive this reference.
    auto& surface = static_cast<Pagewell&>(*root);
    Frame frame;

    nlohmann::json result;
    result["scene"] = name.empty() ? "all-ready" : std::string(name);
    // The clock starts after the tree and the surface are built, so the first frame counts layout
    // and painting only.
    Clock::time_point start = Clock::now();
    frame.lay_out(surface);
    frame.paint(surface);
    result["first_frame_ms"] = milliseconds(Clock::now() - start);

    std::vector<double> layout;
    std::vector<double> paint;
    for (int i = 0; i < rounds; ++i) {
        start = Clock::now();
        frame.lay_out(surface);
        // One reading ends the layout time and begins the paint time, so no work falls between the
        // two.
        const Clock::time_point laid_out = Clock::now();
        frame.paint(surface);
        layout.push_back(milliseconds(laid_out - start));
        paint.push_back(milliseconds(Clock::now() - laid_out));
    }
    result["layout_ms"] = median(layout);
    result["paint_ms"] = median(paint);
    // A sum of two medians, not the median of whole frames. Layouts of 1, 2, 9 with paints of 5,
    // 1, 1 give 2 + 1 = 3, while the whole frames 6, 3, 10 have a median of 6.
    result["frame_ms"] = median(layout) + median(paint);

    std::vector<double> rebuild;
    for (int i = 0; i < rounds; ++i) {
        // Made anew each round because applying it moves it away, and made before the clock starts
        // so that its cost is left out.
        std::optional<SurfaceMessage> message = rebuilding_message(scene, surface);
        if (!message) break;
        start = Clock::now();
        surface.apply_message(std::move(*message));
        frame.lay_out(surface);
        frame.paint(surface);
        rebuild.push_back(milliseconds(Clock::now() - start));
    }
    // Null tells a scene without a rebuilding message from a measured time; the median of no
    // samples would read as 0.
    result["rebuild_ms"] = rebuild.empty() ? nlohmann::json(nullptr) : nlohmann::json(median(rebuild));
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 100;
    if (argc > 1) {
        const std::string_view text(argv[1]);
        // Text that does not start with a number leaves the default of 100, and "50x" gives 50.
        // The next line raises 0 or a negative count to 1, so each median has a sample.
        std::from_chars(text.data(), text.data() + text.size(), rounds);
        rounds = std::max(rounds, 1);
    }
    const std::optional<std::string_view> only = argc > 2 ? std::optional<std::string_view>(argv[2]) : std::nullopt;
    nlohmann::json scenes = nlohmann::json::array();
    // This scene is asked for with an empty name, which measure_scene turns into no name for
    // scene_for. A SCENE that matches neither this nor a listed name leaves the array empty.
    if (!only || *only == "all-ready") scenes.push_back(measure_scene("", rounds));
    for (std::string_view name : pagewell::scenes::kSceneNames) {
        if (!only || *only == name) scenes.push_back(measure_scene(name, rounds));
    }
    nlohmann::json out;
    out["size"] = {kWidth, kHeight};
    out["rounds"] = rounds;
    out["scenes"] = scenes;
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
}
