/*
 * Checks what a widget gets from the base class when it overrides little or nothing. A bare widget
 * shows the plain default answers; probe widgets, which count their calls and answer as they are
 * told, show how a parent combines what its children say. Some folds stop at the first yes,
 * present value or failure, while others ask every child, so the tests compare call counts as well
 * as results. The rest covers key action ids, clipping, text at a point and the routing of
 * resource operations. A test sets the probes' answers before it asks the parent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "probe_widget.hpp"
#include "vask_actions/resource.hpp"
#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget {
namespace {

using testing::ProbeWidget;
using testing::probe;

// A type that implements only the five operations without a default.
class BareWidget : public Widget {
public:
    LayoutRecord build_layout() const override { return {}; }
    void apply_layout(const Rect&, const LayoutContext&) override {}
    void draw(paint::Painter&, const theme::Theme&, double, double, const DrawContext&) const override {}
    std::string_view short_type_name() const override { return "Bare"; }
    Rect get_rect() const override { return Rect{0, 0, 10, 10}; }
};

// Appends a child and returns the widget itself, not its slot in kids, so the reference stays good
// when later calls make kids grow. The cast holds because probe makes a ProbeWidget.
ProbeWidget& add(ProbeWidget& parent, std::string name) {
    parent.kids.push_back(probe(std::move(name)));
    return static_cast<ProbeWidget&>(*parent.kids.back());
}

// Holds references, so the names a test unpacks from it are the probes in the tree, with their
// live call counts.
struct ThreeProbes {
    ProbeWidget& a;
    ProbeWidget& b;
    ProbeWidget& c;
};

// Three children for the yes-or-no folds: "a" answers no, "b" and "c" yes.
ThreeProbes add_no_yes_yes(ProbeWidget& parent) {
    // Braces evaluate their entries from left to right, which is what puts the children into the
    // tree in the order a, b, c.
    ThreeProbes probes{add(parent, "a"), add(parent, "b"), add(parent, "c")};
    probes.a.answer_bool = false;
    probes.b.answer_bool = true;
    probes.c.answer_bool = true;
    return probes;
}

TEST(WidgetDefaults, BareWidgetAnswersEveryDefault) {
    BareWidget w;
    EXPECT_EQ(w.measure(LayoutContext{}), (Size{0.0, 0.0}));
    EXPECT_TRUE(w.is_enabled());
    EXPECT_TRUE(w.query_true_81());
    // The absent answer is a special byte value here, not an empty optional as for widget_id
    // below.
    EXPECT_EQ(w.cursor_icon_at(1, 1), kAbsentByte);
    EXPECT_FALSE(w.widget_id().has_value());
    EXPECT_EQ(w.as_any(), nullptr);
    EXPECT_TRUE(w.children().empty());
    EXPECT_TRUE(w.resources().empty());
    // A type that keeps no dirty state of its own is taken to need drawing, layout and measuring;
    // a default of no would leave it stale on the screen.
    EXPECT_TRUE(w.needs_redraw());
    EXPECT_TRUE(w.is_layout_dirty());
    EXPECT_TRUE(w.layout_needs_measure());
    EXPECT_FALSE(w.needs_commit());
    EXPECT_FALSE(w.needs_animation_frame());
    EXPECT_FALSE(w.next_wake_deadline().has_value());
    EXPECT_FALSE(w.find_in_children_61().has_value());
    EXPECT_TRUE(w.collect_from_children_13().empty());
    EXPECT_TRUE(w.resource_operation_handlers().empty());
    // Not handled is an ordinary value of this result, apart from a failure, which carries a
    // message.
    EXPECT_EQ(w.invoke_resource_operation(1, "op", "", Record{}), HandledOrFailure(false));
    EXPECT_EQ(w.accessibility().number, 2);
    EXPECT_TRUE(w.control_action_bindings().empty());
    EXPECT_FALSE(w.has_action_control_bindings());
    // The unnamed namespace is part of the expected name, so moving BareWidget out of it changes
    // this answer.
    EXPECT_EQ(w.type_name(), "vask_ui::widget::(anonymous namespace)::BareWidget");
    event::EventContext ctx;
    // The point lies inside the widget's rectangle, so a miss cannot be the reason why the event
    // stays unhandled.
    w.handle_event(event::PointerDown{1, 1}, ctx);
    EXPECT_FALSE(ctx.handled);
}

TEST(WidgetDefaults, EarlyStopFoldsAskNoFurtherChild) {
    ProbeWidget parent;
    auto [a, b, c] = add_no_yes_yes(parent);
    // The walk has to go past the no from "a" and end at the yes from "b", which leaves "c" with a
    // count of 0.
    EXPECT_TRUE(parent.any_child_95(7, Record{}, Record{}));
    EXPECT_EQ(a.count("any_child_95"), 1);
    EXPECT_EQ(b.count("any_child_95"), 1);
    EXPECT_EQ(c.count("any_child_95"), 0);

    // The fold through for_each_child stops asking too.
    EXPECT_TRUE(parent.needs_commit());
    EXPECT_EQ(c.count("needs_commit"), 0);
}

TEST(WidgetDefaults, AskAllFoldsReachEveryChild) {
    ProbeWidget parent;
    auto [a, b, c] = add_no_yes_yes(parent);
    // The yes from "b" already settles the answer, yet "c" is asked as well; a fold that stopped
    // as in the test above would leave its count at 0.
    EXPECT_TRUE(parent.take_structure_dirty());
    EXPECT_EQ(a.count("take_structure_dirty"), 1);
    EXPECT_EQ(b.count("take_structure_dirty"), 1);
    EXPECT_EQ(c.count("take_structure_dirty"), 1);
}

TEST(WidgetDefaults, FirstPresentAnswerStopsTheWalk) {
    ProbeWidget parent;
    auto& a = add(parent, "a");
    auto& b = add(parent, "b");
    auto& c = add(parent, "c");
    // "a" has no record, so the walk must go past it. "b" and "c" both have one, so the order of
    // the children decides.
    b.answer_record = Record{"b", {}};
    c.answer_record = Record{"c", {}};
    std::optional<Record> answer = parent.find_in_children_61();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->tag, "b");
    EXPECT_EQ(a.count("find_in_children_61"), 1);
    EXPECT_EQ(c.count("find_in_children_61"), 0);
}

TEST(WidgetDefaults, FindQueryCompleteOnEntryAsksNoChild) {
    ProbeWidget parent;
    auto& a = add(parent, "a");
    a.answer_record = Record{"a", {}};
    FindQuery done{Record{"found", {}}, true};
    // The empty answer does not mean that nothing was found: the result is already in the query
    // the caller holds.
    EXPECT_FALSE(parent.find_in_children_22(done).has_value());
    EXPECT_EQ(a.count("find_in_children_22"), 0);

    // A value without the flag, or the flag without a value, does not end the walk.
    FindQuery value_only{Record{"found", {}}, false};
    // The record of "a" comes back here, which shows that the walk did reach the child.
    EXPECT_TRUE(parent.find_in_children_22(value_only).has_value());
    FindQuery flag_only{std::nullopt, true};
    EXPECT_TRUE(parent.find_in_children_22(flag_only).has_value());
}

TEST(WidgetDefaults, FindQueryCompletedByAChildEndsTheWalk) {
    ProbeWidget parent;
    auto& a = add(parent, "a");
    auto& b = add(parent, "b");
    // When asked, "a" puts this into the caller's query and gives no record of its own.
    a.query_effect = FindQuery{Record{"filled", {}}, true};
    b.answer_record = Record{"b", {}};
    FindQuery query;
    // The walk has to look at the query again after asking a child. "b" has a record ready, so a
    // walk that checked the query only on entry would return it.
    EXPECT_FALSE(parent.find_in_children_22(query).has_value());
    EXPECT_EQ(b.count("find_in_children_22"), 0);
    EXPECT_TRUE(query.complete);
}

TEST(WidgetDefaults, RevealDescendantDoesNotAskTheTarget) {
    ProbeWidget parent;
    auto& a = add(parent, "a");
    auto& b = add(parent, "b");
    // The parent compares the address it is given with its children, so "b" is found without a
    // call to it. "a" comes earlier and is not the target, so it is asked to search further down.
    EXPECT_TRUE(parent.reveal_descendant(&b));
    EXPECT_EQ(a.count("reveal_descendant"), 1);
    EXPECT_EQ(b.count("reveal_descendant"), 0);
    // Belongs to no tree here, so the walk runs through all children and ends with no.
    BareWidget stranger;
    EXPECT_FALSE(parent.reveal_descendant(&stranger));
}

struct DeadlineCase {
    std::string name;
    std::vector<std::optional<Deadline>> children;
    std::optional<Deadline> expected;
};

TEST(WidgetDefaults, NextWakeDeadlineTakesTheEarliest) {
    // The first number decides and the second only breaks a tie: {4, 900} comes before {5, 3}
    // although 900 is larger, and {5, 3} comes before {5, 10}. Children without a deadline are
    // passed over, and the answer is empty only when none has one.
    const std::vector<DeadlineCase> cases = {
        {"four", {Deadline{5, 10}, std::nullopt, Deadline{5, 3}, Deadline{4, 900}}, Deadline{4, 900}},
        {"three", {Deadline{5, 10}, std::nullopt, Deadline{5, 3}}, Deadline{5, 3}},
        {"negative seconds", {Deadline{1, 0}, Deadline{-1, 999}}, Deadline{-1, 999}},
        {"none", {std::nullopt, std::nullopt}, std::nullopt},
        {"no children", {}, std::nullopt},
    };
    for (const DeadlineCase& c : cases) {
        ProbeWidget parent;
        for (const auto& d : c.children) add(parent, "child").deadline = d;
        EXPECT_EQ(parent.next_wake_deadline(), c.expected) << c.name;
    }
}

TEST(WidgetDefaults, NextWakeDeadlineTieKeepsTheFirst) {
    // Equal deadlines are indistinguishable by value; the first child must still be asked once
    // and the later equal one must not replace it, which shows as every child asked once.
    ProbeWidget parent;
    auto& a = add(parent, "a");
    auto& b = add(parent, "b");
    a.deadline = Deadline{3, 3};
    b.deadline = Deadline{3, 3};
    EXPECT_EQ(parent.next_wake_deadline(), (Deadline{3, 3}));
    EXPECT_EQ(a.count("next_wake_deadline"), 1);
    EXPECT_EQ(b.count("next_wake_deadline"), 1);
}

struct KeyActionCase {
    std::string id;
    bool performs;
};

TEST(WidgetDefaults, PerformSemanticActionAcceptsOnlyWellFormedKeyActions) {
    // The numbers are what follows the last colon, so in "a:b:+7/0" the name is "a:b" and the list
    // is 7, 0. An id with nothing between prefix and number is refused. Each piece between slashes
    // must be a decimal number that fits 64 bits, with a leading plus allowed:
    // 18446744073709551615 is the largest, and one more is refused.
    const std::vector<KeyActionCase> cases = {
        {"vask.key-action:press:3", true},
        {"vask.key-action:a:b:+7/0", true},
        {"vask.key-action:press:18446744073709551615", true},
        {"vask.key-action:press:1/2/3", true},
        {"vask.key-action:3", false},
        {"vask.key-action:press:", false},
        {"vask.key-action:press:1//2", false},
        {"vask.key-action:press:-1", false},
        {"vask.key-action:press:+", false},
        {"vask.key-action:press:12a", false},
        {"vask.key-action:press:18446744073709551616", false},
        {"vask.key-action:press:1/", false},
        {"other.key-action:press:3", false},
        {"", false},
    };
    for (const KeyActionCase& c : cases) {
        ProbeWidget w;
        // Makes the probe perform whatever reaches it, so the answer depends on the id alone.
        w.has_own_perform = true;
        ActionContext ctx;
        EXPECT_EQ(w.perform_semantic_action(c.id, SemanticAction{}, ctx), c.performs) << c.id;
        // A malformed id must be stopped before perform_action, which the false answer alone would
        // not show.
        EXPECT_EQ(w.count("perform_action"), c.performs ? 1 : 0) << c.id;
    }
    // Without its own perform_action a well-formed id still gives false.
    BareWidget bare;
    ActionContext ctx;
    EXPECT_FALSE(bare.perform_semantic_action("vask.key-action:press:3", SemanticAction{}, ctx));
}

TEST(WidgetDefaults, ParseKeyActionReportsTheFirstFailure) {
    EXPECT_EQ(parse_key_action("+7/0").value(), (std::vector<std::uint64_t>{7, 0}));
    EXPECT_EQ(parse_key_action("1//2").error(), KeyActionParseError::EmptyPiece);
    // This text and the next hold the same two faults in opposite order, a wrong digit and a
    // number too large for 64 bits. The pieces are read from the left, so the one that comes first
    // is reported.
    EXPECT_EQ(parse_key_action("x/99999999999999999999").error(), KeyActionParseError::InvalidDigit);
    EXPECT_EQ(parse_key_action("99999999999999999999/x").error(), KeyActionParseError::Overflow);
}

struct ClipCase {
    std::string name;
    std::optional<Rect> clip;
    // The four numbers are two corners, not a corner and a size: {5, 5, 5, 10} has no width.
    Rect rect;
    bool clipped;
};

TEST(WidgetDefaults, IsClippedOutEdges) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A shared edge is no overlap: a clip that starts at x = 10 hides a rectangle that ends at 10.
    // A rectangle without width covers nothing, so it counts as hidden even inside the clip.
    // Comparisons with NaN are false, so the NaN edge gives no reason to skip the drawing.
    const std::vector<ClipCase> cases = {
        {"no clip", std::nullopt, Rect{0, 0, 10, 10}, false},
        {"touching edge", Rect{10, 0, 20, 10}, Rect{0, 0, 10, 10}, true},
        {"small clip inside", Rect{5, 5, 6, 6}, Rect{0, 0, 10, 10}, false},
        {"zero width inside", Rect{0, 0, 20, 20}, Rect{5, 5, 5, 10}, true},
        {"wholly outside", Rect{50, 50, 60, 60}, Rect{0, 0, 10, 10}, true},
        {"infinite rect drawn", Rect{0, 0, 10, 10}, Rect{-inf, -inf, inf, inf}, false},
        {"nan coordinate ignored", Rect{0, 0, 10, 10}, Rect{nan, 0, 5, 5}, false},
    };
    for (const ClipCase& c : cases) {
        EXPECT_EQ(is_clipped_out(DrawContext{c.clip}, c.rect), c.clipped) << c.name;
    }
}

// Does nothing with what it is given; the test below counts the calls on the widget, not on the
// painter.
class NullPainter : public paint::Painter {
public:
    Size measure_text(std::string_view, const paint::TextStyle&, std::optional<double>) const override { return {}; }
    void fill_rect(const Rect&, const paint::Color&, double) override {}
    void stroke_rect(const Rect&, const paint::Color&, double, double) override {}
    void line(Point, Point, const paint::Color&, double) override {}
    void fill_circle(Point, double, const paint::Color&) override {}
    void text(const Rect&, std::string_view, const paint::TextStyle&, bool) override {}
    void image(const Rect&, const std::uint8_t*, std::uint32_t, std::uint32_t) override {}
    void icon(const Rect&, std::string_view, const paint::Color&) override {}
    void push_clip(const Rect&) override {}
    void pop_clip() override {}
};

TEST(WidgetDefaults, DrawWithPresenceSkipsWhatTheClipHides) {
    ProbeWidget w;
    w.rect = Rect{0, 0, 10, 10};
    NullPainter painter;
    const theme::Theme theme = theme::Theme::dark();
    // The widget spans 0 to 10. A clip from 20 misses it and draw is not called; a clip from 5
    // overlaps it; without a clip there is nothing to hide it. The count runs on over the three
    // calls: 0, 1, 2.
    w.draw_with_presence(painter, theme, 1.0, 1.0, DrawContext{Rect{20, 20, 30, 30}});
    EXPECT_EQ(w.count("draw"), 0);
    w.draw_with_presence(painter, theme, 1.0, 1.0, DrawContext{Rect{5, 5, 30, 30}});
    EXPECT_EQ(w.count("draw"), 1);
    w.draw_with_presence(painter, theme, 1.0, 1.0, DrawContext{});
    EXPECT_EQ(w.count("draw"), 2);
}

struct TextPointCase {
    std::string name;
    std::optional<std::string> text;
    double x, y;
    bool present;
};

TEST(WidgetDefaults, TextAtPointEdges) {
    // The left and top edges belong to the widget, the right and bottom edges do not, so of two
    // widgets side by side only one answers for a point on their common edge. Empty text is
    // treated like no text, and a NaN coordinate is inside nothing.
    const std::vector<TextPointCase> cases = {
        {"top-left corner inside", "hello", 0, 0, true},
        {"right edge outside", "hello", 10, 5, false},
        {"bottom edge outside", "hello", 5, 10, false},
        {"empty text", "", 5, 5, false},
        {"no text", std::nullopt, 5, 5, false},
        {"nan point", "hello", std::numeric_limits<double>::quiet_NaN(), 5, false},
    };
    for (const TextPointCase& c : cases) {
        ProbeWidget w;
        w.rect = Rect{0, 0, 10, 10};
        w.own_text = c.text;
        auto answer = w.text_at_point_64(c.x, c.y);
        // Ends the test on a mismatch, so below an answer is only read in cases that have a text
        // to compare it with.
        ASSERT_EQ(answer.has_value(), c.present) << c.name;
        if (answer) {
            EXPECT_EQ(answer->first, w.rect);
            EXPECT_EQ(answer->second, *c.text);
        }
    }
}

TEST(WidgetDefaults, ResourceOperationKindZeroAsksNoChild) {
    ProbeWidget parent;
    auto& a = add(parent, "a");
    // The child is ready to say yes, so the false for kind 0 can only come from the parent, which
    // stops before asking. Kind 1 with the same child gives true.
    a.invoke_answer = true;
    EXPECT_EQ(parent.invoke_resource_operation(0, "op", "", Record{}), HandledOrFailure(false));
    EXPECT_EQ(a.count("invoke_resource_operation"), 0);
    EXPECT_EQ(parent.invoke_resource_operation(1, "op", "", Record{}), HandledOrFailure(true));
}

TEST(WidgetDefaults, ResourceOperationFailureOfFirstChildIsTheAnswer) {
    ProbeWidget parent;
    auto& a = add(parent, "a");
    auto& b = add(parent, "b");
    a.invoke_answer = std::unexpected(std::string("first failed"));
    // "b" would handle the operation, so a walk that took the failure of "a" for a mere no would
    // go on and hide the error.
    b.invoke_answer = true;

    // Both entry points, this one and the start call below, turn the child's failure into an
    // Outcome of kind Failed with the message unchanged.
    Outcome routed = parent.route_resource_operation(DocumentContext{}, 1, "op", "{}", Record{});
    EXPECT_EQ(routed.kind, Outcome::Kind::Failed);
    EXPECT_EQ(routed.message, "first failed");
    EXPECT_EQ(b.count("invoke_resource_operation"), 0);
    EXPECT_EQ(b.count("route_resource_operation"), 0);

    Outcome started = parent.start_resource_operation_with_document(DocumentContext{}, 1, "op", "{}", Record{});
    EXPECT_EQ(started.kind, Outcome::Kind::Failed);
    EXPECT_EQ(started.message, "first failed");
    EXPECT_EQ(b.count("invoke_resource_operation"), 0);
}

TEST(WidgetDefaults, RouteResourceOperationPassesOtherAnswersUnchanged) {
    ProbeWidget parent;
    auto& a = add(parent, "a");
    auto& b = add(parent, "b");
    Outcome pending;
    pending.kind = Outcome::Kind::Pending;
    pending.message = "later";
    // Not handled lets the walk go on to "b". Its pending answer then comes back as it is, message
    // included, and is not turned into a success or a failure.
    a.route_answer = Outcome::not_handled();
    b.route_answer = pending;
    Outcome routed = parent.route_resource_operation(DocumentContext{}, 1, "op", "", Record{});
    EXPECT_EQ(routed.kind, Outcome::Kind::Pending);
    EXPECT_EQ(routed.message, "later");
}

TEST(WidgetDefaults, HandlersJoinOwnKindsAndTheSubtreeWithoutDuplicates) {
    ProbeWidget parent;
    parent.kinds = {"own.op"};
    add(parent, "a").kinds = {"pagewell.operation"};
    add(parent, "b").kinds = {"pagewell.operation", "other.op"};
    const auto handlers = parent.resource_operation_handlers();
    // Four kinds are named in the tree but three remain, because both children name
    // "pagewell.operation".
    EXPECT_EQ(handlers, (std::unordered_set<std::string>{"own.op", "pagewell.operation", "other.op"}));
}

TEST(WidgetDefaults, RedrawAndLayoutFoldsWithChildren) {
    ProbeWidget parent;
    add(parent, "a");
    // The probes have no children, so they always need a redraw; with children the parent
    // answers for them and collect_damage appends the parent's own rectangle.
    EXPECT_TRUE(parent.needs_redraw());
    parent.rect = Rect{1, 2, 3, 4};
    std::vector<Rect> damage;
    parent.collect_damage(damage);
    // The list was empty before, so the single entry shows that the parent's rectangle goes in and
    // the child adds none.
    EXPECT_EQ(damage, (std::vector<Rect>{Rect{1, 2, 3, 4}}));
}

// A type that implements only children, to show every fold walks it through for_each_child.
class ChildrenOnly : public BareWidget {
public:
    std::vector<BoxedWidget> kids;
    // Builds a new list on each call. The pointers are borrowed from kids and are good only as
    // long as the boxes there.
    std::vector<const Widget*> children() const override {
        std::vector<const Widget*> list;
        for (const auto& k : kids) list.push_back(k.get());
        return list;
    }
};

TEST(WidgetDefaults, ChildrenAloneDrivesTheFoldsThroughForEachChild) {
    ChildrenOnly parent;
    auto child = probe("deadline");
    child->deadline = Deadline{2, 0};
    child->kinds = {"x.op"};
    // The child must be fully set up by now, as the local pointer is not to be used after the
    // move.
    parent.kids.push_back(std::move(child));
    EXPECT_EQ(parent.next_wake_deadline(), (Deadline{2, 0}));
    EXPECT_EQ(parent.resource_operation_handlers(), (std::unordered_set<std::string>{"x.op"}));
    EXPECT_TRUE(parent.needs_redraw());  // the child (a leaf) needs one
}

// Types that implement accessibility and optional text change what the defaults give.
class Described : public BareWidget {
public:
    AccessibilityDescription accessibility() const override {
        return AccessibilityDescription{1, Role::Button, "Print", {"press"}};
    }
};

TEST(WidgetDefaults, OwnAccessibilityFeedsControlActionBindings) {
    Described w;
    auto bindings = w.control_action_bindings();
    ASSERT_EQ(bindings.size(), 1u);
    // The description yields one binding, but no action is tied to it, so the widget still says
    // that it has no action bindings.
    EXPECT_FALSE(bindings[0].action.has_value());
    EXPECT_FALSE(w.has_action_control_bindings());
}

}  // namespace
}  // namespace vask_ui::widget
