#pragma once

#include <optional>
#include <string>

#include "vask_ui/widget/field.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/text_input.hpp"

namespace vask_ui::widget::number_input {

using TextInput = text_input::TextInput;

// A number typed or stepped between a minimum and a maximum; the value lives in a shared cell.
class NumberInput final : public Field<NumberInput> {
public:
    static constexpr std::string_view kFallbackId = "number_input";

    static NumberInput from_state(LocalState<double> state) { return NumberInput(std::move(state)); }

    NumberInput with_range(double min, double max, double step) &&;

    double width = 120.0;
    double height = 36.0;
    double value() const { return value_; }
    const TextInput& field() const { return field_; }
    Rect field_rect() const { return field_rect_; }
    Rect minus_rect() const { return minus_rect_; }
    Rect plus_rect() const { return plus_rect_; }
    // Clamps to the range and publishes; false when the cell refused.
    bool set_value(double value);

    // What a person is in the middle of typing, so that a rebuilt screen's field can go on from
    // there instead of starting over with its whole text selected.
    struct Editing {
        TextInput field;
        double value = 0.0;
        double value_on_entry = 0.0;
    };
    std::optional<Editing> editing() const;
    // Takes the focus and goes on with `before` when it stands for this field's value; otherwise
    // it is focused as though entered anew.
    void resume(const Editing& before);

    std::string type_name() const override { return "vask_ui::widget::number_input::NumberInput"; }
    std::string_view short_type_name() const override { return "NumberInput"; }
    void set_interaction_environment(const InteractionEnvironment& environment) override;
    void sync() override;
    LayoutRecord build_layout() const override;
    bool adjust_layout_with_measure() const override { return false; }
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    Rect get_rect() const override { return rect_; }
    std::uint8_t cursor_icon_at(double x, double y) const override;
    bool is_focusable() const override { return is_enabled(); }
    void set_focus(bool focused) override;
    bool is_focused() const override { return field_.focused || focused_; }
    std::optional<Rect> ime_cursor_rect() const override;
    AccessibilityDescription accessibility() const override;
    bool perform_action(const SemanticAction& action, ActionContext& context) override;
    bool wants_pointer_capture() const override { return field_.capturing; }

private:
    explicit NumberInput(LocalState<double> state);
    // Shows the value as the field's text.
    void show_value();
    // The typed text, when it reads as a number, goes to the cell at once (clamped), so that a
    // press elsewhere acts on what the field shows; the text itself is left as typed.
    void publish_typed();
    // Leaving the field: the text shows the value it stands for.
    void commit_text();
    void draw_text(paint::Painter& painter, const theme::Theme& theme, double alpha) const;

    static constexpr double kTextInset = 10.0;

    LocalState<double> state_;
    double value_ = 0.0;
    double value_on_entry_ = 0.0;  // what Escape goes back to
    double min_ = 0.0;
    double max_ = 1e9;
    double step_ = 1.0;
    TextInput field_;
    Rect rect_{};
    Rect field_rect_{};
    Rect minus_rect_{};
    Rect plus_rect_{};
    bool focused_ = false;
    bool hover_ = false;
    bool pressed_ = false;
    InteractionEnvironment environment_{};
};

}  // namespace vask_ui::widget::number_input
