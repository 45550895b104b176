// A print server that takes connections and never answers: the refresh still comes back within
// its bound, with the real time-outs, and the dashboard shows the service problem and "Try again".

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "dispatch_fixture.hpp"
#include "hostops/printing/service.hpp"
#include "pagewell/testing/silent_server.hpp"
#include "real_print_server.hpp"

namespace pagewell::surface::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(SilentPrintServer, TheDashboardAppearsWithTheServiceProblemWithinTheBound) {
    pagewell::testing::SilentServer server;
    pagewell::testing::ScopedEnv pointed("CUPS_SERVER", server.address());
    auto service = std::make_shared<RealPrintServer>();
    service->set_scanners(std::vector<hp::ScannerDevice>{{"test:0", "Desk scanner"}});
    hp::install_service(service);
    Pagewell surface = Pagewell::for_scene(model::PreviewScene::AllReady);

    const auto started = Clock::now();
    surface.apply_message(msg::Refresh{});
    ASSERT_EQ(screen_of(*surface.root), "loading");
    while (surface.refresh_rx && Clock::now() - started < 30s) {
        surface.update();
        std::this_thread::sleep_for(5ms);
    }
    const auto took = Clock::now() - started;
    std::cout << "silent print server: dashboard after " << std::chrono::duration<double>(took).count() << " s\n";

    EXPECT_LE(took, 10s);
    ASSERT_FALSE(surface.refresh_rx);
    EXPECT_GE(server.connections(), 1u) << "the refresh reached the silent server";
    ASSERT_TRUE(surface.snapshot);
    EXPECT_FALSE(surface.snapshot->queues);
    EXPECT_FALSE(surface.snapshot->jobs);
    EXPECT_EQ(screen_of(*surface.root), "dashboard");
    std::vector<std::string> ids;
    std::vector<vask_ui::widget::Widget*> all;
    screens::testing::collect_mut(*surface.root, all);
    for (vask_ui::widget::Widget* widget : all) {
        if (auto id = widget->widget_id()) ids.push_back(*id);
    }
    EXPECT_NE(std::ranges::find(ids, std::string("pagewell.service.retry")), ids.end()) << "Try again";
    hp::install_service(nullptr);
}

}  // namespace
}  // namespace pagewell::surface::testing
