#pragma once

// A window's tree in small. The root has one resource of its own ("test.root", with a child
// resource) whose actions are operations of the kind "test.operation", answered by the root
// itself; its screen holds a bound button, a second button bound under the same key, an
// unbound button and a bound segmented control. A press posts a note that the root's update
// applies by building a new screen, the way a program's message channel works.

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "vask_ui/widget/button_binding.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/segment_binding.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::actions_bus::testing {

using vask_actions::resource::ExecutionKind;
using vask_actions::resource::Resource;

inline constexpr const char* kOperation = "test.operation";

struct Operation {
    std::uint8_t kind;
    std::string operation;
    std::string payload;
    bool operator==(const Operation&) const = default;
};

class TestRoot final : public widget::Widget {
public:
    TestRoot() { build_screen(); }

    // What the root answers its own operations, and whether it throws instead; whether listing
    // its resources throws.
    widget::HandledOrFailure answer = true;
    bool throw_on_operation = false;
    bool throw_on_listing = false;
    std::vector<Operation> operations;
    // Notes posted by presses and not applied yet, and how many were applied.
    std::shared_ptr<std::vector<std::string>> posted = std::make_shared<std::vector<std::string>>();
    int applied = 0;
    int saves = 0;    // presses of the first save button
    int second = 0;   // presses of the second button under the same key
    widget::LocalState<std::uint64_t> segment{0};
    std::string item_title = "First item";
    // The threads the tree was reached from, by its operations and its update.
    std::vector<std::thread::id> threads;

    std::vector<Resource> resources() const override {
        if (throw_on_listing) throw std::runtime_error("the listing broke");
        Resource root("test.root", "test", "Test root");
        root.actions.push_back(action("refresh", "Refresh", ExecutionKind::Command, "refresh"));
        root.actions.push_back(action("open", "Open", ExecutionKind::View, "open"));
        Resource item("test.item.1", "test.item", item_title);
        item.actions.push_back(action("remove", "Remove", ExecutionKind::Command, std::string("remove\0one", 10)));
        root.children.push_back(std::move(item));
        return {std::move(root)};
    }

    widget::HandledOrFailure invoke_resource_operation(std::uint8_t kind, std::string_view operation,
                                                       std::string_view payload, const widget::Record&) override {
        if (kind == 0 || operation != kOperation) return false;
        threads.push_back(std::this_thread::get_id());
        if (throw_on_operation) throw std::runtime_error("the root broke");
        operations.push_back(Operation{kind, std::string(operation), std::string(payload)});
        return answer;
    }

    bool update() override {
        threads.push_back(std::this_thread::get_id());
        if (posted->empty()) return false;
        posted->erase(posted->begin());
        ++applied;
        build_screen();
        return true;
    }

    std::vector<const widget::Widget*> children() const override { return {screen_.get()}; }
    std::vector<widget::Widget*> children_mut() override { return {screen_.get()}; }
    widget::LayoutRecord build_layout() const override { return {}; }
    void apply_layout(const Rect&, const widget::LayoutContext&) override {}
    void draw(paint::Painter&, const theme::Theme&, double, double, const widget::DrawContext&) const override {}
    std::string_view short_type_name() const override { return "TestRoot"; }
    Rect get_rect() const override { return {}; }

private:
    static vask_actions::resource::ActionSpec action(std::string_view name, std::string_view title,
                                                     ExecutionKind kind, std::string_view payload) {
        return *widget::build_action_spec(name, title, kind, kOperation, payload);
    }

    // The save button's title counts the applied notes, so a rebuilt screen can be told apart.
    void build_screen() {
        auto posted_to = posted;
        const std::string title = "Save (" + std::to_string(applied) + ")";
        auto save = widget::bind_invoke_action(widget::button::Button("test.save", title, 0), ExecutionKind::Command,
                                               [this, posted_to] {
                                                   ++saves;
                                                   posted_to->push_back("save");
                                               });
        auto again = widget::bind_invoke_action(widget::button::Button("test.save", "Save again", 0),
                                                ExecutionKind::Command, [this] { ++second; });
        widget::button::Button plain("test.plain", "Not bound", 0);
        auto group = widget::bind_segment_select_action(
            widget::toggle_group::ToggleGroup({"Low", "Middle", "High"}, segment.get()), "test.quality.select", segment);
        screen_ = std::make_unique<widget::column::Column>(widget::column::Column()
                                                               .push(std::move(save))
                                                               .push(std::move(again))
                                                               .push(std::move(plain))
                                                               .push(std::move(group)));
    }

    widget::BoxedWidget screen_;
};

}  // namespace vask_ui::actions_bus::testing
