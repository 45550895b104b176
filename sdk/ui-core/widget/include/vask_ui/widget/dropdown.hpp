/*
 * A form field for picking one of several labelled options, built on Field for its identifier and
 * label and on Control for its enabled flag and action binding. It keeps its own copy of the
 * current value and can also be given a shared cell and a change callback. Layout stores one
 * rectangle for the widget, and the single flag open_ decides whether it asks for pointer capture
 * and reports a text cursor.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vask_ui/widget/field.hpp"
#include "vask_ui/widget/local_state.hpp"

namespace vask_ui::widget::dropdown {

struct DropdownOption {
    std::string label;
    std::string value;
};

// A closed field showing the chosen option; pressed, it opens a list of the options below it.
class Dropdown final : public Field<Dropdown> {
public:
    static constexpr double kHeight = 40.0;
    // Field::widget_id returns this while id_ is empty, so two drop-downs left without an
    // identifier both answer "dropdown".
    static constexpr std::string_view kFallbackId = "dropdown";

    explicit Dropdown(std::vector<DropdownOption> options = {});

    Dropdown with_placeholder(std::string placeholder) &&;
    // Only the list is replaced here; value_, highlighted_ and open_ keep what they held.
    void set_value_options(std::vector<DropdownOption> options) { options_ = std::move(options); }
    // The value is published to the cell only while no action binding drives the drop-down.
    void set_value(std::string_view value);
    // Refused (dropped) while an action binding is attached; an earlier callback stays.
    Dropdown on_change(std::function<void(const std::string&)> callback) &&;
    // Attaches the cell without reading it, so value_ is unchanged by this call.
    void set_state(LocalState<std::string> state) { state_ = std::move(state); }
    void publish_local_state();

    const std::string& value() const { return value_; }
    bool has_on_change() const { return static_cast<bool>(on_change_); }
    bool open() const { return open_; }
    Rect option_rect(std::size_t index) const;
    bool choose(std::size_t index);

    std::string type_name() const override { return "vask_ui::widget::dropdown::Dropdown"; }
    std::string_view short_type_name() const override { return "Dropdown"; }
    void sync() override;
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext&) override { rect_ = rect; }
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    Rect get_rect() const override { return rect_; }
    bool is_focusable() const override { return true; }
    void set_focus(bool focused) override;
    bool is_focused() const override { return focused_; }
    // The open_ test keeps a rectangle left in cursor_rect_ from being reported once the list is
    // closed.
    std::optional<Rect> ime_cursor_rect() const override { return open_ ? cursor_rect_ : std::nullopt; }
    AccessibilityDescription accessibility() const override;
    bool perform_action(const SemanticAction& action, ActionContext& context) override;
    bool wants_pointer_capture() const override { return open_; }
    void draw_overlay(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                      const DrawContext& context) const override;

private:
    std::vector<DropdownOption> options_;
    std::string value_;
    std::string placeholder_;
    std::function<void(const std::string&)> on_change_;
    // Optional because a LocalState cannot be made without an initial value; it stays absent until
    // set_state supplies a cell.
    std::optional<LocalState<std::string>> state_;
    Rect rect_{};
    std::optional<Rect> cursor_rect_;
    std::size_t highlighted_ = 0;
    bool open_ = false;
    bool focused_ = false;
};

}  // namespace vask_ui::widget::dropdown
