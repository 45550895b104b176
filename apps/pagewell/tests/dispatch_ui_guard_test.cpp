// Whatever fails on the UI thread, in the surface's own update or in the toolkit's calls into
// the screen, the program goes on: a notice says so on a freshly built main screen, and the
// scanned pages and the rest of the state stay.

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "dispatch_fixture.hpp"
#include "vask_ui/widget/testing/recording_painter.hpp"

namespace pagewell::surface::testing {
namespace {

namespace widget = vask_ui::widget;

struct NotAnException {};

// A screen each of whose operations runs `fault` first.
class FaultyRoot : public widget::Widget {
public:
    explicit FaultyRoot(std::function<void()> fault) : fault_(std::move(fault)) {}
    bool update() override { return fault_(), false; }
    void sync() override { fault_(); }
    widget::LayoutRecord build_layout() const override { return fault_(), widget::LayoutRecord{}; }
    void apply_layout(const vask_ui::Rect&, const widget::LayoutContext&) override { fault_(); }
    void draw(vask_ui::paint::Painter&, const vask_ui::theme::Theme&, double, double,
              const widget::DrawContext&) const override {
        fault_();
    }
    void handle_event(const vask_ui::event::Event&, vask_ui::event::EventContext&) override { fault_(); }
    std::string_view short_type_name() const override { return "Faulty"; }
    vask_ui::Rect get_rect() const override { return {}; }

private:
    std::function<void()> fault_;
};

const Notice kFailure{"Something went wrong", "Pagewell could not finish that step. Your scanned pages are kept.",
                      false};

struct FailingCall {
    const char* name;
    std::function<void(Pagewell&)> call;
};

std::vector<FailingCall> failing_calls() {
    return {
        {"update with nothing pending", [](Pagewell& s) { s.update(); }},
        {"sync after an arrival",
         [](Pagewell& s) {
             // A message that changes nothing on screen, so the faulty screen is synced after it.
             s.message_tx.send(msg::SaveScannedPage{});
             s.update();
         }},
        {"draw",
         [](Pagewell& s) {
             widget::testing::RecordingPainter painter;
             s.draw(painter, vask_ui::theme::Theme::light(), 1.0, 1.0, widget::DrawContext{});
         }},
        {"build_layout", [](Pagewell& s) { (void)s.build_layout(); }},
        {"apply_layout", [](Pagewell& s) { s.apply_layout(vask_ui::Rect{0, 0, 800, 600}, widget::LayoutContext{}); }},
        {"handle_event",
         [](Pagewell& s) {
             vask_ui::event::EventContext context;
             s.handle_event(vask_ui::event::PointerDown{10, 10}, context);
         }},
    };
}

class FaultOnTheUiThread : public DispatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FaultOnTheUiThread, ShowsTheNoticeOnTheMainScreenAndKeepsThePages) {
    const bool standard = GetParam();
    for (const FailingCall& c : failing_calls()) {
        SCOPED_TRACE(c.name);
        surface->snapshot = snapshot_of({queue_named("Studio")});
        surface->notice.reset();
        surface->pages = {page_of(4, 4), page_of(6, 2)};
        surface->page_index = 1;
        surface->root = std::make_unique<FaultyRoot>([standard] {
            if (standard) throw std::bad_alloc();
            throw NotAnException{};
        });
        c.call(*surface);
        // The failure is told on the next update at the latest.
        surface->update();
        EXPECT_EQ(surface->notice, kFailure);
        EXPECT_EQ(screen(), "dashboard");
        EXPECT_EQ(banner_title(*surface->root), kFailure.title);
        ASSERT_EQ(surface->pages.size(), 2u);
        EXPECT_EQ(surface->pages[1].width, 6u);
        EXPECT_EQ(surface->page_index, 1u);
        // And the surface works on.
        surface->apply_message(msg::ShowQueue{});
        EXPECT_EQ(screen(), "queue");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultOnTheUiThread, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BadAlloc" : "NonStandard"; });

TEST_F(DispatchTest, WithoutASnapshotTheNoticeWaitsOnTheWelcomeScreen) {
    // Without a snapshot the main screen is the welcome screen; the notice shows on the next one.
    surface->pages = {page_of(4, 4)};
    surface->root = std::make_unique<FaultyRoot>([] { throw std::bad_alloc(); });
    surface->update();
    EXPECT_EQ(surface->notice, kFailure);
    EXPECT_EQ(screen(), "welcome");
    EXPECT_EQ(surface->pages.size(), 1u);
}

}  // namespace
}  // namespace pagewell::surface::testing
