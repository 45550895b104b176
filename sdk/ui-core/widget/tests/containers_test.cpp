/*
 * Builds six container types round one recording child and checks that each treats it alike: it
 * lists the child, passes the frame cycle down and reports structure changes. A HolderCase
 * supplies the wrapping function and the two answers in which the types differ. The fixture hands
 * the child over to the holder but keeps a raw pointer to it, so the tests can compare addresses
 * and read call counts. A last test covers slots that were given no child.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "probe_widget.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/card_grid.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"

namespace vask_ui::widget {
namespace {

// A child that counts the calls a container hands down to it.
class Recorder : public testing::ProbeWidget {
public:
    // Starts false so that a test can flip it and see whether the holder's own answer follows.
    bool capturing = false;

    // Counts go into the map inherited from ProbeWidget, so count() reads them like the probe's
    // own.
    void sync() override { ++calls["sync"]; }
    bool update() override {
        ++calls["update"];
        return true;
    }
    void handle_event(const event::Event&, event::EventContext&) override { ++calls["handle_event"]; }
    bool wants_pointer_capture() const override { return capturing; }
};

struct HolderCase {
    std::string name;
    std::function<BoxedWidget(BoxedWidget)> wrap;
    bool structure_changed_by_building;  // the first take_structure_dirty answers true
    bool passes_pointer_capture_on;
};

class ContainerHoldsItsChild : public ::testing::TestWithParam<HolderCase> {
protected:
    void SetUp() override {
        // The raw pointer has to be taken before the move, which leaves child empty. It stays
        // valid as long as holder keeps the child.
        auto child = std::make_unique<Recorder>();
        recorder = child.get();
        holder = GetParam().wrap(std::move(child));
    }
    Recorder* recorder = nullptr;
    BoxedWidget holder;
};

TEST_P(ContainerHoldsItsChild, ListsExactlyThatChildToTheDefaults) {
    ASSERT_EQ(holder->children().size(), 1u);
    EXPECT_EQ(holder->children()[0], recorder);
    ASSERT_EQ(holder->children_mut().size(), 1u);
    EXPECT_EQ(holder->children_mut()[0], recorder);
    int visits = 0;
    holder->for_each_child([&](const Widget& child) {
        ++visits;
        EXPECT_EQ(&child, recorder);
    });
    EXPECT_EQ(visits, 1);
}

TEST_P(ContainerHoldsItsChild, ReportsItsStructureChangeOnceAndAsksTheChildEveryTime) {
    EXPECT_EQ(holder->take_structure_dirty(), GetParam().structure_changed_by_building);
    EXPECT_FALSE(holder->take_structure_dirty());
    // Two, even where the first answer was already true: a holder that stopped at its own flag
    // would skip the child, and the count would be one.
    EXPECT_EQ(recorder->count("take_structure_dirty"), 2);
    // The holder's own flag is used up by now, so a true answer can come from the child alone.
    recorder->answer_bool = true;
    EXPECT_TRUE(holder->take_structure_dirty());
}

TEST_P(ContainerHoldsItsChild, HandsTheFrameCycleDownToTheChild) {
    holder->sync();
    EXPECT_TRUE(holder->update());
    event::EventContext context;
    // No layout has run here. A key event is built without a position, so the result does not hang
    // on the holder's rectangle.
    holder->handle_event(event::KeyDown{event::Key::Other}, context);
    EXPECT_EQ(recorder->count("sync"), 1);
    EXPECT_EQ(recorder->count("update"), 1);
    EXPECT_EQ(recorder->count("handle_event"), 1);
}

TEST_P(ContainerHoldsItsChild, PassesPointerCaptureOnOnlyWhereItsTypeDoes) {
    EXPECT_FALSE(holder->wants_pointer_capture());
    recorder->capturing = true;
    EXPECT_EQ(holder->wants_pointer_capture(), GetParam().passes_pointer_capture_on);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ContainerHoldsItsChild,
    ::testing::Values(
        HolderCase{"Row", [](BoxedWidget c) { return boxed(row::Row().push(std::move(c))); }, true, true},
        HolderCase{"Column", [](BoxedWidget c) { return boxed(column::Column().push(std::move(c))); }, true, true},
        HolderCase{"Container", [](BoxedWidget c) { return boxed(container::Container().with_child(std::move(c))); },
                   true, true},
        HolderCase{"Card", [](BoxedWidget c) { return boxed(card::Card(std::move(c))); }, false, true},
        HolderCase{"CardGrid",
                   [](BoxedWidget c) {
                       // A braced initializer list would copy its elements, so the child is moved
                       // into the vector instead.
                       std::vector<BoxedWidget> cards;
                       cards.push_back(std::move(c));
                       return boxed(card::CardGrid(std::move(cards)));
                   },
                   false, false},
        HolderCase{"Scrollable",
                   [](BoxedWidget c) { return boxed(scrollable::Scrollable().with_child(std::move(c))); }, true,
                   false}),
    [](const auto& info) { return info.param.name; });

TEST(ContainerSlots, AnEmptySlotHoldsNoChild) {
    container::Container gap;
    EXPECT_TRUE(gap.children().empty());
    EXPECT_TRUE(gap.needs_redraw());
    // A null child is dropped rather than stored, so code that walks children() meets no null
    // pointer from these slots.
    EXPECT_TRUE(container::Container().with_child(nullptr).children().empty());
    EXPECT_TRUE(scrollable::Scrollable().with_child(nullptr).children().empty());
    EXPECT_TRUE(row::Row().push(nullptr).children().empty());
}

}  // namespace
}  // namespace vask_ui::widget
