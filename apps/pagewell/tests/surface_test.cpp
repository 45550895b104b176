#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "hostops/printing/service.hpp"
#include "surface/card/dashboard_card.hpp"
#include "surface/pagewell.hpp"
#include "vask_actions/resource.hpp"

namespace pagewell::surface {
namespace {

namespace hp = hostops::printing;

// A print service whose answers the test holds back until it releases them.
class GatedService : public hp::Service {
public:
    // These are atomic because the refresh threads raise them while the test's own thread reads
    // them. queue_calls goes up before the wait and queue_answers after it, so a call being held
    // shows in the first but not in the second.
    std::atomic<int> queue_calls{0};
    std::atomic<int> queue_answers{0};
    std::atomic<int> job_calls{0};
    std::atomic<int> scanner_calls{0};

    // Opens the gate for good: calls already waiting go on, and later ones pass straight through.
    void release() {
        {
            // The flag is set under the lock so that a thread that has just found the gate shut,
            // but is not yet asleep, cannot miss the notification.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }

    // The one call that is held back. It then fails on purpose, which lets a test see that the
    // other lists still arrive.
    hp::Result<std::vector<hp::PrintQueue>> queues() override {
        ++queue_calls;
        wait();
        ++queue_answers;
        return std::unexpected(std::string("print server is down"));
    }
    hp::Result<std::vector<hp::PrintJob>> jobs() override {
        ++job_calls;
        return std::vector<hp::PrintJob>{};
    }
    hp::Result<std::vector<hp::ScannerDevice>> scanners() override {
        ++scanner_calls;
        return std::vector<hp::ScannerDevice>{{"test:0", "Test scanner"}};
    }
    // From here on the calls are neither counted nor held back.
    hp::Result<std::vector<hp::DiscoveredPrinter>> discover_driverless() override { return {}; }
    hp::Status add_driverless(std::string_view, std::string_view) override { return {}; }
    hp::Status set_default(std::string_view) override { return {}; }
    hp::Status set_enabled(std::string_view, bool) override { return {}; }
    hp::Status cancel_job(std::string_view) override { return {}; }
    hp::Status retry_job(std::string_view) override { return {}; }
    hp::Status print_document(std::string_view, const std::filesystem::path&, std::uint16_t, bool) override {
        return {};
    }
    hp::Result<std::vector<std::uint8_t>> scan_page(std::string_view, const hp::ScanSettings&) override {
        return std::unexpected(std::string("no scanner"));
    }

private:
    void wait() {
        std::unique_lock lock(mutex_);
        // The condition covers both a wakeup without cause and a gate opened before this call,
        // where no notification would follow.
        cv_.wait(lock, [this] { return open_; });
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    // Guarded by mutex_.
    bool open_ = false;
};

// Tests make live surfaces through new_surface() so that their refreshes are counted. The surfaces
// belong to the fixture object and so outlive TearDown, which means a refresh still finishing
// there has its surface.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        service = std::make_shared<GatedService>();
        hp::install_service(service);
    }
    void TearDown() override {
        // Has to come before the wait: in a test that never opened the gate, the refresh would
        // otherwise stay blocked and the loop would run to its limit.
        service->release();
        // Every refresh this test started must be over before the next test installs its own
        // service, or a late call would land there. Each asks for the queues once of its own
        // (refreshes at the same time may share one scanner lookup).
        const auto over = [&] {
            return service->queue_answers >= surfaces_made && (surfaces_made == 0 || service->scanner_calls >= 1);
        };
        // Bounded to 10000 sleeps of a millisecond, about ten seconds at the least, so a refresh
        // that hangs cannot hang the whole run.
        for (int i = 0; i < 10000 && !over(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        hp::install_service(nullptr);
    }

    // A normal start; its refresh is counted so TearDown can wait for it.
    Pagewell& new_surface() {
        ++surfaces_made;
        // Each surface has its own heap allocation, so the returned reference stays good when the
        // vector grows.
        surfaces_.push_back(std::make_unique<Pagewell>());
        return *surfaces_.back();
    }

    // Drives update until the refresh result has been applied.
    static void wait_for_snapshot(Pagewell& surface) {
        for (int i = 0; i < 5000 && !surface.snapshot.has_value(); ++i) {
            surface.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::shared_ptr<GatedService> service;
    // Counts refreshes to wait for, not just surfaces: a test that starts another refresh by hand
    // must raise it too.
    int surfaces_made = 0;

private:
    std::vector<std::unique_ptr<Pagewell>> surfaces_;
};

// The gate is still shut here, so the snapshot is surely empty and the refresh receiver surely
// still waiting, however fast the thread runs.
TEST_F(SurfaceTest, NewSurfaceHoldsItsInitialValues) {
    Pagewell& surface = new_surface();
    EXPECT_FALSE(surface.snapshot.has_value());
    EXPECT_TRUE(surface.refresh_rx.has_value());
    EXPECT_FALSE(surface.document_pick_rx.has_value());
    EXPECT_FALSE(surface.preview_rx.has_value());
    EXPECT_FALSE(surface.save_pick_rx.has_value());
    EXPECT_TRUE(surface.pages.empty());
    EXPECT_FALSE(surface.notice.has_value());
    EXPECT_FALSE(surface.pending_cancel.has_value());
    EXPECT_FALSE(surface.document.has_value());
    EXPECT_FALSE(surface.chosen_printer.has_value());
    EXPECT_FALSE(surface.chosen_scanner.has_value());
    EXPECT_FALSE(surface.current_page.has_value());
    EXPECT_TRUE(std::holds_alternative<PreviewUnavailable>(surface.print_preview));
    EXPECT_EQ(surface.copies.get(), 1.0);
    EXPECT_FALSE(surface.two_sided.get());
    EXPECT_EQ(surface.resolution_index.get(), 1u);
    EXPECT_EQ(surface.color_index.get(), 0u);
    EXPECT_EQ(surface.source_index.get(), 0u);
    EXPECT_EQ(surface.language_index.get(), 0u);
    EXPECT_EQ(surface.crop.get(), (CropSelection{0, 0, 1, 1}));
    EXPECT_EQ(surface.copies.version(), 0u);
    EXPECT_EQ(surface.page_index, 0u);
    EXPECT_FALSE(surface.save_as_document);
    EXPECT_FALSE(surface.scanning);
    ASSERT_NE(surface.root, nullptr);
}

TEST_F(SurfaceTest, FirstRefreshGoesThroughThePrintService) {
    Pagewell& surface = new_surface();
    // The refresh runs on its own thread: the surface is built before the service answers.
    for (int i = 0; i < 2000 && service->queue_calls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(service->queue_calls, 1);
    // Certain rather than a matter of timing, because queues() cannot return before release().
    EXPECT_FALSE(surface.update()) << "nothing has arrived yet";
    EXPECT_TRUE(surface.needs_idle_sync());

    service->release();
    wait_for_snapshot(surface);
    ASSERT_TRUE(surface.snapshot.has_value());
    EXPECT_EQ(service->job_calls, 1);
    EXPECT_EQ(service->scanner_calls, 1);
    // A failed part does not hold back the others.
    EXPECT_FALSE(surface.snapshot->queues.has_value());
    ASSERT_TRUE(surface.snapshot->scanners.has_value());
    EXPECT_EQ(surface.snapshot->scanners->at(0).id, "test:0");
    // Applying the result also drops the receiver, and with it the need for idle syncing.
    EXPECT_FALSE(surface.refresh_rx.has_value());
    EXPECT_FALSE(surface.needs_idle_sync());
}

TEST_F(SurfaceTest, NeedsIdleSyncFollowsTheThreeReceivers) {
    Pagewell& surface = new_surface();
    // Removes the receiver every new surface starts with, so that those set below are seen on
    // their own. The refresh thread still calls the service, and TearDown still waits for it.
    surface.refresh_rx.reset();
    EXPECT_FALSE(surface.needs_idle_sync());

    // A preview under way and messages waiting do not count.
    auto [ptx, prx] = vask_ui::channel::make_channel<PreviewAnswer>();
    surface.preview_rx = std::move(prx);
    surface.message_tx.send(msg::ShowQueue{});
    EXPECT_FALSE(surface.needs_idle_sync());

    auto [stx, srx] = vask_ui::channel::make_channel<PickResult>();
    surface.save_pick_rx = std::move(srx);
    EXPECT_TRUE(surface.needs_idle_sync());
    // Cleared first, so that the last check rests on the document picker alone.
    surface.save_pick_rx.reset();

    auto [dtx, drx] = vask_ui::channel::make_channel<PickResult>();
    surface.document_pick_rx = std::move(drx);
    EXPECT_TRUE(surface.needs_idle_sync());
}

TEST_F(SurfaceTest, ChildrenFollowTheRootOfTheMoment) {
    Pagewell& surface = new_surface();
    const vask_ui::widget::Widget* before = surface.children().at(0);
    EXPECT_EQ(before, surface.root.get());
    EXPECT_EQ(surface.children_mut().size(), 1u);
    ++surfaces_made;  // the refresh below is one more to wait for
    surface.apply_message(msg::Refresh{});
    const vask_ui::widget::Widget* after = surface.children().at(0);
    EXPECT_EQ(after, surface.root.get());
    EXPECT_NE(after, before) << "the refresh rebuilt the screen";
}

TEST_F(SurfaceTest, NamesAndOperationIds) {
    Pagewell& surface = new_surface();
    EXPECT_EQ(surface.type_name(), "pagewell::surface::Pagewell");
    EXPECT_EQ(surface.short_type_name(), "Pagewell");
    EXPECT_EQ(surface.resource_operation_kinds(), (std::vector<std::string_view>{"pagewell.operation"}));
    EXPECT_TRUE(surface.resource_operation_handlers().contains("pagewell.operation"));

    // The card wraps a scene surface, which starts no refresh, so it does not go into
    // surfaces_made.
    DashboardCard card(std::make_unique<Pagewell>(Pagewell::for_scene(model::PreviewScene::AllReady)));
    EXPECT_EQ(card.type_name(), "pagewell::surface::DashboardCard");
    EXPECT_EQ(card.short_type_name(), "DashboardCard");
    // The card has no operation ids of its own; its inner widget's set comes through.
    EXPECT_TRUE(card.resource_operation_kinds().empty());
    EXPECT_EQ(card.resource_operation_handlers(), card.inner().resource_operation_handlers());
    EXPECT_TRUE(card.resource_operation_handlers().contains("pagewell.operation"));
    EXPECT_EQ(card.children().at(0), &card.inner());
}

TEST_F(SurfaceTest, PreviewSurfaceStartsNoWork) {
    Pagewell preview = Pagewell::for_scene(model::PreviewScene::Scan);
    EXPECT_FALSE(preview.refresh_rx.has_value());
    EXPECT_FALSE(preview.needs_idle_sync());
    // Gives a refresh started by mistake time to reach the service. The shut gate would not hide
    // it, since queue_calls is raised before the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(service->queue_calls, 0);
}

}  // namespace
}  // namespace pagewell::surface
