#pragma once

// A preview surface (no background work of its own) with a fake print service behind the jobs
// it starts, and the means to wait for what those jobs send back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hostops/printing/testing/fake_service.hpp"
#include "screens/welcome_loading.hpp"
#include "screens_tree.hpp"
#include "surface/pagewell.hpp"
#include "vask_ui/portal/pick.hpp"
#include "vask_ui/widget/banner.hpp"

namespace pagewell::surface::testing {

namespace hp = hostops::printing;

inline hp::PrintQueue queue_named(std::string name, bool is_default = false) {
    hp::PrintQueue queue;
    queue.name = std::move(name);
    queue.is_default = is_default;
    return queue;
}

inline hp::PrintJob job_with(std::string id, std::string queue, hp::JobState state) {
    hp::PrintJob job;
    job.id = std::move(id);
    job.queue = std::move(queue);
    job.state = state;
    return job;
}

inline DeviceSnapshot snapshot_of(std::vector<hp::PrintQueue> queues, std::vector<hp::PrintJob> jobs = {},
                                  std::vector<hp::ScannerDevice> scanners = {}) {
    return DeviceSnapshot{std::move(queues), std::move(jobs), std::move(scanners)};
}

// A page whose pixel at (x, y) has red x % 256, green y % 256, blue x / 256 + 8 * (y / 256).
inline ScannedPage page_of(std::uint32_t width, std::uint32_t height, std::string status = "Recognized 3 words.") {
    auto rgba = std::make_shared<std::vector<std::uint8_t>>(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = rgba->data() + (std::size_t{y} * width + x) * 4;
            p[0] = static_cast<std::uint8_t>(x % 256);
            p[1] = static_cast<std::uint8_t>(y % 256);
            p[2] = static_cast<std::uint8_t>(x / 256 + 8 * (y / 256));
            p[3] = 255;
        }
    }
    ScannedPage page;
    page.status = std::move(status);
    page.language = "English";
    page.text = "three words here";
    page.encoded = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3, 4});
    page.rgba = std::move(rgba);
    page.width = width;
    page.height = height;
    return page;
}

// Which screen the root is, told by the controls and headings only that screen has.
inline std::string screen_of(vask_ui::widget::Widget& root) {
    std::vector<std::string> ids;
    std::vector<vask_ui::widget::Widget*> all;
    screens::testing::collect_mut(root, all);
    for (vask_ui::widget::Widget* widget : all) {
        if (auto id = widget->widget_id()) ids.push_back(*id);
    }
    auto has = [&](std::string_view wanted) { return std::ranges::find(ids, wanted) != ids.end(); };
    auto has_prefix = [&](std::string_view prefix) {
        return std::ranges::any_of(ids, [&](const std::string& id) { return id.starts_with(prefix); });
    };
    if (has("pagewell.scan.rotate")) return "scan review";
    if (has("pagewell.scan.cancel")) return "scan capture";
    if (has("pagewell.print.cancel")) return "print";
    if (has("pagewell.history.open") || has("pagewell.diagnostics.open")) return "dashboard";
    if (has("pagewell.add.first")) return "welcome";
    if (has("pagewell.device.default")) return "printer controls";
    if (screens::testing::has_text(root, "Print queue")) return "queue";
    if (screens::testing::has_text(root, "Add a printer")) return "add printer";
    if (has_prefix("pagewell.diagnostics.")) return "device help";
    if (has_prefix("pagewell.history.repeat.")) return "history";
    if (screens::testing::has_text(root, "Looking for printers, scanners, and unfinished documents."))
        return "loading";
    return "unknown";
}

// The title of the banner on the screen, if there is one.
inline std::optional<std::string> banner_title(const vask_ui::widget::Widget& root) {
    auto banners = screens::testing::find_all<vask_ui::widget::banner::Banner>(root);
    if (banners.empty()) return std::nullopt;
    return banners.front()->title();
}

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake = std::make_shared<hp::testing::FakeService>();
        fake->set_queues(std::vector<hp::PrintQueue>{queue_named("Office_laser-2", true)});
        fake->set_jobs(std::vector<hp::PrintJob>{});
        fake->set_scanners(std::vector<hp::ScannerDevice>{{"scan:1", "Desk scanner"}});
        hp::install_service(fake);
        surface = std::make_unique<Pagewell>(Pagewell::for_scene(model::PreviewScene::AllReady));
        // As a normal start looks before its first refresh has answered.
        surface->root = screens::loading_view();
    }
    void TearDown() override {
        surface.reset();
        vask_ui::portal::restore_desktop_chooser();
        hp::install_service(nullptr);
    }

    std::string screen() { return screen_of(*surface->root); }

    // The next message that a job sends, taken straight from the surface's channel.
    std::optional<SurfaceMessage> wait_for_message() {
        for (int i = 0; i < 5000; ++i) {
            if (auto message = surface->message_rx.try_take()) return message;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

    // Calls update until `done` holds; false when it never did.
    template <typename Done>
    bool update_until(Done done) {
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            surface->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Lets the refresh that the surface started deliver its snapshot.
    bool finish_refresh() {
        return update_until([&] { return !surface->refresh_rx.has_value(); });
    }

    std::shared_ptr<hp::testing::FakeService> fake;
    std::unique_ptr<Pagewell> surface;
};

}  // namespace pagewell::surface::testing
