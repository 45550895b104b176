/*
 * Lets one class stand in for both a leaf and an inner node of a widget tree. For most recorded
 * operations a probe without kids returns the answer set in its fields, while one with kids runs
 * Widget's default, so tests can watch how the default combines the children's answers. The call
 * is counted before that choice, under the method's name. Plain getters and apply_layout are not
 * counted.
 */
#pragma once

// A widget whose answers a test sets and which records which operations were called on it.

#include <map>
#include <string>
#include <vector>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::testing {

class ProbeWidget : public Widget {
public:
    explicit ProbeWidget(std::string name = "probe") : name_(std::move(name)) {}

    // Answers.
    std::vector<BoxedWidget> kids;
    // Shared by the four operations that answer with a bool from a leaf, so setting it changes
    // them all at once.
    bool answer_bool = false;
    std::optional<Record> answer_record;
    std::optional<Deadline> deadline;
    std::vector<std::string_view> kinds;
    std::optional<std::string> own_text;
    Rect rect{};
    HandledOrFailure invoke_answer = false;
    std::optional<Outcome> route_answer;  // absent: the default routing
    // When set, perform_action reports success without running the default, whether or not there
    // are kids.
    bool has_own_perform = false;
    // What find_in_children_22 does to the query when asked.
    std::optional<FindQuery> query_effect;

    // Calls, by operation name.
    mutable std::map<std::string, int> calls;
    // Looks the name up with find, so asking about an operation that was not called gives 0 and
    // adds no entry. A misspelt name also gives 0.
    int count(const std::string& op) const {
        auto it = calls.find(op);
        return it == calls.end() ? 0 : it->second;
    }

    std::string name() const { return name_; }

    LayoutRecord build_layout() const override { return {}; }
    // Keeps the rectangle for get_rect and does not lay out the kids; a test that needs their
    // rectangles has to set them itself.
    void apply_layout(const Rect& r, const LayoutContext&) override { rect = r; }
    void draw(paint::Painter&, const theme::Theme&, double, double, const DrawContext&) const override {
        ++calls["draw"];
    }
    std::string_view short_type_name() const override { return "Probe"; }
    Rect get_rect() const override { return rect; }

    // The pointers are borrowed from kids and hold as long as the entries there do.
    std::vector<const Widget*> children() const override {
        std::vector<const Widget*> list;
        for (const BoxedWidget& k : kids) list.push_back(k.get());
        return list;
    }
    std::vector<Widget*> children_mut() override {
        std::vector<Widget*> list;
        for (BoxedWidget& k : kids) list.push_back(k.get());
        return list;
    }

    // Leaf answers that record the call. With children, the default fold runs instead.
    bool any_child_95(std::uint8_t v, const Record& a, const Record& b) const override {
        ++calls["any_child_95"];
        return kids.empty() ? answer_bool : Widget::any_child_95(v, a, b);
    }
    // The leaf's answer is not cleared by taking it, so it repeats on each call until the test
    // changes answer_bool.
    bool take_structure_dirty() override {
        ++calls["take_structure_dirty"];
        return kids.empty() ? answer_bool : Widget::take_structure_dirty();
    }
    bool needs_commit() const override {
        ++calls["needs_commit"];
        return kids.empty() ? answer_bool : Widget::needs_commit();
    }
    std::optional<Record> find_in_children_61() const override {
        ++calls["find_in_children_61"];
        return kids.empty() ? answer_record : Widget::find_in_children_61();
    }
    std::optional<Record> find_in_children_22(FindQuery& query) const override {
        ++calls["find_in_children_22"];
        if (!kids.empty()) return Widget::find_in_children_22(query);
        // The query is replaced even if answer_record is empty, so a test can have a child change
        // the query without finding anything.
        if (query_effect) query = *query_effect;
        return answer_record;
    }
    bool reveal_descendant(const Widget* target) override {
        ++calls["reveal_descendant"];
        return kids.empty() ? answer_bool : Widget::reveal_descendant(target);
    }
    std::optional<Deadline> next_wake_deadline() const override {
        ++calls["next_wake_deadline"];
        return kids.empty() ? deadline : Widget::next_wake_deadline();
    }
    std::vector<std::string_view> resource_operation_kinds() const override { return kinds; }
    std::optional<std::string> optional_text_63() const override { return own_text; }
    HandledOrFailure invoke_resource_operation(std::uint8_t kind, std::string_view op, std::string_view payload,
                                               const Record& further) override {
        ++calls["invoke_resource_operation"];
        return kids.empty() ? invoke_answer : Widget::invoke_resource_operation(kind, op, payload, further);
    }
    Outcome route_resource_operation(const DocumentContext& doc, std::uint8_t kind, std::string_view op,
                                     std::string_view payload, const Record& further) override {
        ++calls["route_resource_operation"];
        // A set answer wins over the default even when there are kids, unlike the operations above
        // that look at kids first.
        if (route_answer) return *route_answer;
        return Widget::route_resource_operation(doc, kind, op, payload, further);
    }
    bool perform_action(const SemanticAction& action, ActionContext& context) override {
        ++calls["perform_action"];
        return has_own_perform ? true : Widget::perform_action(action, context);
    }

private:
    std::string name_;
};

// Returns the concrete type, so a test can set the answers and keep a raw pointer before it moves
// the probe into a parent.
inline std::unique_ptr<ProbeWidget> probe(std::string name = "probe") {
    return std::make_unique<ProbeWidget>(std::move(name));
}

}  // namespace vask_ui::widget::testing
