#include <gtest/gtest.h>

#include "../src/view_state.hpp"
#include "pagewell/testing/case_name.hpp"
#include "screen_fixture.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/number_input.hpp"

namespace vask_ui::launch {
namespace {

using testing::buttons;
using testing::content_child;
using testing::Entry;
using testing::lay_out;
using testing::screen;
using testing::scroll_view;

// The old screen as the person left it: scrolled by 300, "item4" focused.
class Rebuild : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = screen("Scan a document", buttons(10));
        lay_out(*old_);
        scroll_view(*old_).scroll_by(300);
        content_child(*old_, 4).set_focus(true);
        lay_out(*old_);
        seen_ = view_state::capture(*old_);
    }
    // Hands the snapshot to a new tree and lays it out as the loop does.
    void carry_into(widget::Widget& next) {
        view_state::carry(seen_, next);
        lay_out(next);
        if (view_state::reveal_changes(seen_, next)) lay_out(next);
    }
    std::unique_ptr<widget::column::Column> old_;
    view_state::Snapshot seen_;
};

TEST_F(Rebuild, TheSameScreenKeepsItsScrollOffsetAndFocus) {
    auto next = screen("Scan a document", buttons(10));
    carry_into(*next);
    EXPECT_DOUBLE_EQ(scroll_view(*next).offset(), 300.0);
    EXPECT_TRUE(content_child(*next, 4).is_focused());
    EXPECT_FALSE(content_child(*next, 0).is_focused());
}

TEST_F(Rebuild, AnotherScreenStartsAtTheTopAndTheFocusGoesOnlyToTheSameKey) {
    auto next = screen("Print queue", buttons(10, "job"));
    carry_into(*next);
    EXPECT_DOUBLE_EQ(scroll_view(*next).offset(), 0.0);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(content_child(*next, i).is_focused());
}

TEST_F(Rebuild, ShorterContentCutsTheOffsetBackToItsEnd) {
    auto next = screen("Scan a document", buttons(5));
    carry_into(*next);
    const auto& view = scroll_view(*next);
    EXPECT_DOUBLE_EQ(view.offset(), view.max_offset());
    EXPECT_LT(view.offset(), 300.0);
}

TEST(RebuildFocus, OfControlsSharingAKeyTheSameOneKeepsTheFocus) {
    auto old = screen("Scanners", {Entry{"device"}, Entry{"device"}, Entry{"device"}});
    lay_out(*old);
    content_child(*old, 1).set_focus(true);
    const view_state::Snapshot seen = view_state::capture(*old);
    auto next = screen("Scanners", {Entry{"device"}, Entry{"device"}, Entry{"device"}});
    view_state::carry(seen, *next);
    EXPECT_FALSE(content_child(*next, 0).is_focused());
    EXPECT_TRUE(content_child(*next, 1).is_focused());
}

// A screen rebuilt while a person types into a number field (a preview arrives between two digits):
// the typing goes on in the new field, unless the program itself changed the number meanwhile.
TEST(RebuildFocus, TypingInANumberFieldGoesOnInTheRebuiltField) {
    struct Case {
        const char* name;
        std::optional<double> set_meanwhile;  // what the program put in the cell before the rebuild
        std::string text;                     // the new field's text after "2" is typed
        double copies;
    };
    const Case cases[] = {
        {"the number is still the typed one", std::nullopt, "12", 12.0},
        {"the program changed the number", 5.0, "2", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widget::LocalState<double> cell(1.0);
        const auto field = [&] {
            return std::make_unique<widget::column::Column>(widget::column::Column().push(
                widget::number_input::NumberInput::from_state(cell).with_range(1.0, 99.0, 1.0).with_id("copies")));
        };
        const auto number = [](widget::Widget& root) -> widget::number_input::NumberInput& {
            return dynamic_cast<widget::number_input::NumberInput&>(*root.children_mut().front());
        };
        event::EventContext context;
        auto old = field();
        lay_out(*old);
        number(*old).set_focus(true);  // Tab: the whole "1" selected
        number(*old).handle_event(event::TextInput{"1"}, context);
        const view_state::Snapshot seen = view_state::capture(*old);
        if (c.set_meanwhile) cell.publish(*c.set_meanwhile);

        auto next = field();
        view_state::carry(seen, *next);
        lay_out(*next);
        number(*next).sync();
        number(*next).handle_event(event::TextInput{"2"}, context);
        EXPECT_TRUE(number(*next).is_focused());
        EXPECT_EQ(number(*next).field().text, c.text);
        EXPECT_EQ(cell.get(), c.copies);
    }
}

// A status that replaces a control in place, out of sight after the carried offset: the view
// follows it. The same words arriving with a line inserted above are not followed.
struct StatusCase {
    const char* name;
    double offset;          // where the person had scrolled to
    bool inserted_above;    // the new tree has one more entry before the status
    bool revealed;
};

class StatusChange : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusChange, IsScrolledIntoViewOnlyWhenItChangedInPlaceOutOfSight) {
    const StatusCase c = GetParam();
    std::vector<Entry> before = buttons(8);
    before.push_back(Entry{"start"});
    auto old = screen("Scan a document", before);
    lay_out(*old);
    scroll_view(*old).scroll_by(c.offset);
    lay_out(*old);
    const view_state::Snapshot seen = view_state::capture(*old);

    std::vector<Entry> after = buttons(c.inserted_above ? 9 : 8);
    after.push_back(Entry{"", "Scanning page\u2026"});
    auto next = screen("Scan a document", after);
    view_state::carry(seen, *next);
    lay_out(*next);
    EXPECT_EQ(view_state::reveal_changes(seen, *next), c.revealed);
    lay_out(*next);
    const Rect status = content_child(*next, after.size() - 1).get_rect();
    const Rect viewport = scroll_view(*next).get_rect();
    const bool in_sight = status.y0 >= viewport.y0 && status.y1 <= viewport.y1;
    if (c.revealed || !c.inserted_above) {
        EXPECT_TRUE(in_sight) << (c.revealed ? "scrolled to it" : "it was in sight already");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusChange,
                         ::testing::Values(StatusCase{"BelowTheFold", 0.0, false, true},
                                           StatusCase{"AlreadyInSight", 900.0, false, false},
                                           StatusCase{"AfterAnInsertion", 0.0, true, false}),
                         pagewell::testing::CaseName{});

}  // namespace
}  // namespace vask_ui::launch
