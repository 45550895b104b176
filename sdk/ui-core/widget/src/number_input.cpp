/*
 * Edits a number either as typed text or in steps, and keeps three things in line: the shared cell
 * state_, the last accepted value_ and the text in field_. Steps, commits and Escape go through
 * set_value, which clamps, publishes and rewrites the text. Typing goes through publish_typed,
 * which publishes but leaves the text as the user wrote it until commit_text runs on Enter, a step
 * button or loss of focus. sync brings changes from the cell back in while the field is not being
 * edited.
 */
#include "vask_ui/widget/number_input.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/focus_ring.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::number_input {

namespace {

std::string format(double value) {
    // Whole numbers print without a decimal point. The bound also keeps the cast within the range
    // of long long.
    if (std::floor(value) == value && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    // std::to_string gives six decimals, so 2.5 arrives as "2.500000" and is cut to "2.5".
    std::string text = std::to_string(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    return text;
}

std::optional<double> parsed(const std::string& text) {
    double number = 0.0;
    const char* begin = text.data();
    auto [end, error] = std::from_chars(begin, begin + text.size(), number);
    // The whole text must be one number: "1-2" stops at the minus and is refused, as is empty
    // text. from_chars also accepts "inf" and "nan", hence the finite check.
    if (error != std::errc() || end != begin + text.size() || !std::isfinite(number)) return std::nullopt;
    return number;
}

}  // namespace

// value_ reads from state_, not from the moved parameter, so state_ must stay declared ahead of
// value_ in the class.
NumberInput::NumberInput(LocalState<double> state) : state_(std::move(state)), value_(state_.get()) { show_value(); }

void NumberInput::show_value() { field_.set_text(format(value_)); }

NumberInput NumberInput::with_range(double min, double max, double step) && {
    // Bounds given in reverse are swapped, because std::clamp requires the low one first. A step
    // that is zero, negative or NaN becomes 1. The current value is not clamped here; that waits
    // for the next change.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    step_ = step > 0.0 ? step : 1.0;
    return std::move(*this);
}

bool NumberInput::set_value(double value) {
    // This must come before the clamp, which lets NaN through. A non-finite request falls back to
    // the current value.
    if (!std::isfinite(value)) value = value_;
    value = std::clamp(value, min_, max_);
    // When the cell refuses the value, value_ stays as it was and the text is rebuilt from it, so
    // a rejected entry does not linger on screen.
    if (!state_.publish(value)) {
        show_value();
        return false;
    }
    value_ = value;
    show_value();
    return true;
}

void NumberInput::publish_typed() {
    const std::optional<double> number = parsed(field_.text);
    // Half-typed text such as "-" is no number yet; the cell keeps its last value and the text
    // stays for further typing.
    if (!number) return;
    // The text is left alone on purpose of editing: rewriting it would turn "1." into "1" before
    // the decimals are typed. With a range of 10 to 100, typing "5" publishes 10 while "5" stays
    // visible, and the later commit shows 10.
    const double value = std::clamp(*number, min_, max_);
    if (value != value_ && state_.publish(value)) value_ = value;
}

void NumberInput::commit_text() {
    // Not a number: the last good value comes back.
    if (const std::optional<double> number = parsed(field_.text)) set_value(*number);
    else show_value();
}

void NumberInput::set_interaction_environment(const InteractionEnvironment& environment) {
    environment_ = environment;
    field_.environment = environment;
    // A window that loses focus also ends hover and press, but field_.focused is kept, so editing
    // can go on when the window returns.
    if (!environment.window_focused) field_.state = hover_ = pressed_ = false;
}

void NumberInput::sync() {
    const double stored = state_.get();
    // A change from outside waits while the field is focused, so it cannot overwrite what is being
    // typed.
    if (stored != value_ && !field_.focused) {
        value_ = stored;
        show_value();
    }
}

LayoutRecord NumberInput::build_layout() const {
    LayoutRecord record;
    record.width = width;
    record.height = height;
    return record;
}

void NumberInput::apply_layout(const Rect& rect, const LayoutContext&) {
    rect_ = rect;
    // The buttons are square until the widget gets narrow. At 120 x 32 the side is 32: the field
    // spans 0 to 56, minus 56 to 88, plus 88 to 120. At a width of 60 all three parts are 20 wide.
    const double side = std::min(rect.height(), rect.width() / 3.0);
    plus_rect_ = Rect{rect.x1 - side, rect.y0, rect.x1, rect.y1};
    minus_rect_ = Rect{plus_rect_.x0 - side, rect.y0, plus_rect_.x0, rect.y1};
    field_rect_ = Rect{rect.x0, rect.y0, minus_rect_.x0, rect.y1};
}

void NumberInput::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity,
                       const DrawContext&) const {
    const double alpha = opacity * (is_enabled() ? 1.0 : 0.45);
    painter.fill_rect(rect_, theme.surface_raised.with_alpha(theme.surface_raised.a * alpha), theme.corner_radius);
    const paint::Color edge = is_focused() ? theme.accent : theme.border;
    painter.stroke_rect(rect_, edge.with_alpha(edge.a * alpha), 1.0, theme.corner_radius);
    if (is_focused()) focus_ring::draw(painter, theme, rect_, theme.corner_radius, theme.surface_raised, alpha);
    draw_text(painter, theme, alpha);
    for (const Rect* stepper : {&minus_rect_, &plus_rect_}) {
        painter.line(Point{stepper->x0, stepper->y0 + 6.0}, Point{stepper->x0, stepper->y1 - 6.0},
                     theme.border.with_alpha(alpha), 1.0);
        const double cx = (stepper->x0 + stepper->x1) / 2.0;
        const double cy = (stepper->y0 + stepper->y1) / 2.0;
        const paint::Color sign = theme.text.with_alpha(theme.text.a * alpha);
        painter.line(Point{cx - 5.0, cy}, Point{cx + 5.0, cy}, sign, 1.5);
        if (stepper == &plus_rect_) painter.line(Point{cx, cy - 5.0}, Point{cx, cy + 5.0}, sign, 1.5);
    }
}

// The text in three runs: before the selection, the selection on the accent (in the accent's own
// text colour, as a selected segment is drawn), and after it; the caret while nothing is selected.
void NumberInput::draw_text(paint::Painter& painter, const theme::Theme& theme, double alpha) const {
    paint::TextStyle style;
    style.size = 14.0;
    style.color = theme.text.with_alpha(theme.text.a * alpha);
    const std::string_view text = field_.text;
    // Empty text is measured as "0", so the caret keeps its normal height and place in a cleared
    // field.
    const double text_height = painter.measure_text(text.empty() ? std::string_view("0") : text, style, std::nullopt).height;
    const double y0 = field_rect_.y0 + (field_rect_.height() - text_height) / 2.0;
    const double y1 = y0 + text_height;
    const double left = field_rect_.x0 + kTextInset;
    const auto x_at = [&](std::size_t offset) {
        return left + (offset == 0 ? 0.0 : painter.measure_text(text.substr(0, offset), style, std::nullopt).width);
    };
    const auto [first, last] = field_.selection();
    const bool editing = field_.focused;
    // A selection is shown just while editing; otherwise the text is drawn in one run, whatever
    // selection the field still holds.
    if (first == last || !editing) {
        painter.text(Rect{left, y0, field_rect_.x1, y1}, text, style, false);
        if (editing) {
            const double x = x_at(field_.caret);
            painter.line(Point{x, y0}, Point{x, y1}, style.color, 1.0);
        }
        return;
    }
    const double x_first = x_at(first);
    const double x_last = x_at(last);
    painter.fill_rect(Rect{x_first, y0, x_last, y1}, theme.accent.with_alpha(theme.accent.a * alpha), 2.0);
    paint::TextStyle selected = style;
    selected.color = theme.accent_text.with_alpha(theme.accent_text.a * alpha);
    if (first > 0) painter.text(Rect{left, y0, x_first + 1.0, y1}, text.substr(0, first), style, false);
    painter.text(Rect{x_first, y0, x_last + 1.0, y1}, text.substr(first, last - first), selected, false);
    if (last < text.size()) painter.text(Rect{x_last, y0, field_rect_.x1, y1}, text.substr(last), style, false);
}

void NumberInput::handle_event(const event::Event& event, event::EventContext& context) {
    if (!is_enabled()) return;
    if (const auto* down = std::get_if<event::PointerDown>(&event)) {
        if (down->button != event::PointerButton::Left) return;
        if (field_rect_.contains(down->x, down->y)) {
            // Recorded on entry alone. A further click inside the field must not move the value
            // that Escape brings back.
            if (!field_.focused && !focused_) value_on_entry_ = value_;
            field_.focused = true;
            field_.capturing = true;
            // A double click takes the whole number; a single one puts the caret after it.
            if (down->clicks >= 2) field_.select_all();
            else field_.caret = field_.anchor = field_.text.size();
            context.focus_taken = true;
            context.capture_pointer = true;
            context.consume();
            context.request_redraw();
        } else if (minus_rect_.contains(down->x, down->y) || plus_rect_.contains(down->x, down->y)) {
            // Typed text is committed first so that the step starts from it: "7" followed by plus
            // with a step of 1 gives 8.
            if (field_.focused) commit_text();
            set_value(value_ + (plus_rect_.contains(down->x, down->y) ? step_ : -step_));
            context.consume();
            context.request_redraw();
        } else if (field_.focused) {
            // A press elsewhere ends the editing but is not consumed, so this widget does not
            // claim it.
            commit_text();
            field_.focused = false;
            context.request_redraw();
        }
        return;
    }
    if (std::holds_alternative<event::PointerUp>(event)) {
        field_.capturing = false;
        return;
    }
    if (!field_.focused && !focused_) return;
    if (const auto* text = std::get_if<event::TextInput>(&event)) {
        std::string accepted;
        for (char c : text->text) {
            // Other characters are dropped, so "12 kg" enters as "12". The order of characters is
            // not checked here; parsed decides whether the result is a number.
            if ((c >= '0' && c <= '9') || c == '.' || c == '-') accepted.push_back(c);
        }
        if (!accepted.empty()) {
            field_.insert(accepted);
            publish_typed();
        }
        context.consume();
        context.request_redraw();
        return;
    }
    if (const auto* key = std::get_if<event::KeyDown>(&event)) {
        switch (key->key) {
            case event::Key::Enter: commit_text(); break;
            case event::Key::Up: set_value(value_ + step_); break;
            case event::Key::Down: set_value(value_ - step_); break;
            // Typing has already been published along the way, so going back means publishing the
            // entry value again.
            case event::Key::Escape: set_value(value_on_entry_); break;
            default: {
                const std::string before = field_.text;
                // A key the field does not use returns unconsumed and stays available to others.
                if (!field_.handle_key(*key)) return;
                // Moving the caret or the selection leaves the text equal, and then nothing is
                // published.
                if (field_.text != before) publish_typed();
                break;
            }
        }
        context.consume();
        context.request_redraw();
    }
}

std::uint8_t NumberInput::cursor_icon_at(double x, double y) const {
    if (!is_enabled()) return kAbsentByte;
    if (field_rect_.contains(x, y)) return 8;
    if (minus_rect_.contains(x, y) || plus_rect_.contains(x, y)) return 3;
    return kAbsentByte;
}

void NumberInput::set_focus(bool focused) {
    // Either flag counts as being in the field, so a repeated call with true neither selects the
    // text again nor replaces the Escape value.
    const bool was = field_.focused || focused_;
    if (!focused && was) commit_text();
    // Coming into the field (with Tab) takes its whole text, so what is typed replaces it.
    if (focused && !was) {
        value_on_entry_ = value_;
        field_.select_all();
    }
    focused_ = focused;
    field_.focused = focused;
}

std::optional<NumberInput::Editing> NumberInput::editing() const {
    if (!field_.focused) return std::nullopt;
    return Editing{field_, value_, value_on_entry_};
}

void NumberInput::resume(const Editing& before) {
    // This runs first because it selects all the text and resets value_on_entry_; the saved
    // editing state is laid over both below. If the values differ, that fresh focus is what
    // remains.
    set_focus(true);
    // The cell changed meanwhile (the program set another value): the typing is over.
    if (before.value != value_) return;
    // The environment belongs to this widget, so it is kept aside before the saved field replaces
    // it. Capture and press are cleared below, so an earlier press does not carry over.
    const InteractionEnvironment environment = field_.environment;
    field_ = before.field;
    field_.environment = environment;
    field_.capturing = false;
    field_.state = false;
    field_.focused = true;
    value_on_entry_ = before.value_on_entry;
}

std::optional<Rect> NumberInput::ime_cursor_rect() const {
    if (!field_.focused) return std::nullopt;
    return field_rect_;
}

AccessibilityDescription NumberInput::accessibility() const {
    return AccessibilityDescription{3, Role::SpinButton, label_.value_or(std::string{}) + " " + format(value_),
                                    {"increment", "decrement"}};
}

bool NumberInput::perform_action(const SemanticAction& action, ActionContext& context) {
    if (!is_enabled()) return false;
    const bool down = action.name == "decrement";
    // A refused value reports failure and asks for no redraw.
    if (!set_value(value_ + (down ? -step_ : step_))) return false;
    context.redraw = true;
    return true;
}

}  // namespace vask_ui::widget::number_input
