// The surface of a preview scene: one screen built from the sample, and nothing running behind
// it. The screen's controls post on a channel whose receiver is gone before the surface is
// returned, so pressing them does nothing; the surface's own channel still takes operations.

#include <utility>

#include "scenes/sample_data.hpp"
#include "scenes/sample_pictures.hpp"
#include "screens/add_printer_view.hpp"
#include "screens/dashboard_view.hpp"
#include "screens/device_help_view.hpp"
#include "screens/history_view.hpp"
#include "screens/print_view.hpp"
#include "screens/printer_controls_view.hpp"
#include "screens/queue_view.hpp"
#include "screens/scan_view.hpp"
#include "screens/welcome_loading.hpp"
#include "surface/pagewell.hpp"

namespace pagewell::surface {

using model::PreviewScene;

namespace {

// The scan screen of a scene, with cells of its own that the surface never reads.
BoxedWidget scan_scene(const DeviceSnapshot& sample, std::optional<ScannedPage> page, const Sender<SurfaceMessage>& tx) {
    const std::optional<std::string> scanner = std::string("scanner0");
    const std::size_t page_count = page ? 1 : 0;
    return screens::scan_view(sample, scanner, LocalState<std::uint64_t>(model::kDefaultResolutionIndex),
                              LocalState<std::uint64_t>(0), LocalState<std::uint64_t>(0), LocalState<std::uint64_t>(0),
                              LocalState<CropSelection>(CropSelection{0.0, 0.0, 1.0, 1.0}), page, 0, page_count,
                              false, std::nullopt, tx);
}

}  // namespace

Pagewell Pagewell::for_scene(PreviewScene scene) {
    auto [tx, rx] = vask_ui::channel::make_channel<SurfaceMessage>();
    ChannelPair own{std::move(tx), std::move(rx)};

    // The screen's controls post on a throwaway channel; its receiver goes when this returns.
    auto [throwaway_tx, throwaway_rx] = vask_ui::channel::make_channel<SurfaceMessage>();
    const Sender<SurfaceMessage>& sender = throwaway_tx;

    DeviceSnapshot sample = scenes::sample_data();
    if (scene == PreviewScene::Device && (!sample.queues || sample.queues->empty())) scene = PreviewScene::Active;

    BoxedWidget screen;
    switch (scene) {
        case PreviewScene::Queue: screen = screens::queue_view(sample, sender, std::nullopt, std::nullopt); break;
        case PreviewScene::Device: screen = screens::printer_controls_view(sample.queues->front(), sender); break;
        case PreviewScene::Discovery:
            screen = screens::add_printer_view(screens::DiscoveryResult(scenes::sample_discovered_printers()), sender);
            break;
        case PreviewScene::Print:
            screen = screens::print_document_view(sample.queues, "Travel itinerary.pdf", scenes::sample_print_picture(),
                                                  std::string("Studio_printer"), LocalState<double>(1.0),
                                                  LocalState<bool>(true), sample, sender);
            break;
        case PreviewScene::Scan: screen = scan_scene(sample, std::nullopt, sender); break;
        case PreviewScene::ScanResult: screen = scan_scene(sample, scenes::sample_scanned_page(), sender); break;
        case PreviewScene::History: screen = screens::history_view(sample, sender); break;
        case PreviewScene::Diagnostics: screen = screens::device_help_view(sample, sender); break;
        case PreviewScene::Empty: screen = screens::welcome_view(); break;
        case PreviewScene::AllReady:
        case PreviewScene::Active:
        case PreviewScene::Attention:
        case PreviewScene::ServiceError:
            screen = screens::dashboard_view(scenes::dashboard_sample(scene), sender, std::nullopt);
            break;
    }
    // Unknown values of the scene byte show the main screen, as an unknown name does.
    if (screen == nullptr) screen = screens::dashboard_view(scenes::dashboard_sample(PreviewScene::AllReady), sender,
                                                            std::nullopt);
    return Pagewell(std::move(own), std::move(screen), std::nullopt, initial_cells());
}

}  // namespace pagewell::surface
