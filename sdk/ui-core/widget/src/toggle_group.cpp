/*
 * Shows a row of labelled segments of which at most one is chosen, and reports the choice.
 * Pointer, arrow keys, semantic actions and resource operations all go through select, which
 * checks and stores the index, calls the change callback and, when a binding is set, queues an
 * invocation for take_control_invocation. apply_layout stores the widths that drawing and hit
 * testing share, so it has to run before either. draw notes the selection and focus it painted,
 * and needs_redraw compares the current ones with them.
 */
#include "vask_ui/widget/toggle_group.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/focus_ring.hpp"
#include "vask_ui/widget/control.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::toggle_group {

namespace {

// The one operation that resource_operation_handlers announces and invoke_resource_operation_v2
// accepts.
constexpr std::string_view kSelectOperation = "vask.ui.segmented.select";

paint::TextStyle segment_style() {
    paint::TextStyle style;
    style.size = 14.0;
    style.align = paint::TextAlign::Center;
    return style;
}

}  // namespace

// The index is not checked here: one past the labels means that nothing is chosen, and
// selected_label then returns no label.
ToggleGroup::ToggleGroup(std::vector<std::string> labels, std::uint64_t selected)
    : labels_(std::move(labels)), selected_(selected), last_drawn_index_(selected) {}

ToggleGroup ToggleGroup::with_id(std::string_view id) && {
    id_ = std::string(id);
    return std::move(*this);
}

std::optional<std::string_view> ToggleGroup::selected_label() const {
    if (selected_ >= labels_.size()) return std::nullopt;
    return labels_[selected_];
}

// Choosing the current segment again still calls the callback and queues an invocation; only the
// redraw flag is left alone. The index is stored before the callback runs, so a callback that
// reads the group sees the new choice.
bool ToggleGroup::select(std::uint64_t index) {
    if (index >= labels_.size()) return false;
    if (index != selected_) redraw_ = true;
    selected_ = index;
    if (on_change_) on_change_(index);
    if (binding_) {
        const auto& binding = binding_->binding;
        // Without a mapper the payload has the same shape as segment_payload gives: index 2
        // becomes {"index":2}.
        const nlohmann::json payload = binding.mapper ? (*binding.mapper)(index) : nlohmann::json{{"index", index}};
        binding_->queue.push_back(ControlInvocation{id_.value_or(std::string{}), binding.resource_id, binding.action_name,
                                                    payload.dump()});
    }
    return true;
}

LayoutRecord ToggleGroup::build_layout() const {
    LayoutRecord record;
    record.height = kHeight;
    // The callback keeps a plain pointer to this group, so the record may be used only while the
    // group exists and has not been moved.
    record.content = [this](const LayoutContext& context) {
        double width = 0.0;
        double widest = 0.0;
        for (const std::string& label : labels_) {
            const double w = layout::text_size(context, label, segment_style(), std::nullopt).width + 2.0 * kSegmentPadding;
            width += w;
            widest = std::max(widest, w);
        }
        // Equal segments all need the room of the widest: widths 40, 60 and 50 ask for 180 instead
        // of 150.
        if (equal_segments) width = widest * static_cast<double>(labels_.size());
        return Size{width, kHeight};
    };
    return record;
}

void ToggleGroup::apply_layout(const Rect& rect, const LayoutContext& context) {
    rect_ = rect;
    // The track stays at the top of the rectangle and is at most kHeight tall; a lower rectangle
    // shrinks it.
    track_ = Rect{rect.x0, rect.y0, rect.x1, rect.y0 + std::min(kHeight, rect.height())};
    widths_.assign(labels_.size(), 0.0);
    double natural = 0.0;
    double widest = 0.0;
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        widths_[i] = layout::text_size(context, labels_[i], segment_style(), std::nullopt).width + 2.0 * kSegmentPadding;
        natural += widths_[i];
        widest = std::max(widest, widths_[i]);
    }
    // A natural width of zero would be a division by zero in the other branch, so the track is
    // then split evenly, as it is for equal segments.
    if (equal_segments || natural <= 0.0) {
        for (double& w : widths_) w = labels_.empty() ? 0.0 : track_.width() / static_cast<double>(labels_.size());
    } else {
        // Stretches or shrinks in proportion: natural widths 40 and 60 on a track of 200 become 80
        // and 120.
        for (double& w : widths_) w = w / natural * track_.width();
    }
    redraw_ = true;
}

// The left edge is the sum of the widths before it: with widths 80 and 120, segment 1 spans 80 to
// 200 from the track's left. Before the first layout there are no widths and the result is an
// empty rectangle.
Rect ToggleGroup::segment_rect(std::size_t index) const {
    if (index >= widths_.size()) return Rect{};
    double x = track_.x0;
    for (std::size_t i = 0; i < index; ++i) x += widths_[i];
    return Rect{x, track_.y0, x + widths_[index], track_.y1};
}

void ToggleGroup::draw(paint::Painter& painter, const theme::Theme& theme, double, double opacity,
                       const DrawContext&) const {
    last_drawn_index_ = selected_;
    last_drawn_focus_ = focused_;
    const double alpha = opacity * (is_enabled() ? 1.0 : 0.45);
    painter.fill_rect(track_, theme.surface_raised.with_alpha(theme.surface_raised.a * alpha), theme.corner_radius);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const Rect segment = segment_rect(i);
        const bool chosen = i == selected_;
        // The highlight is inset by 2 and its corner radius is reduced by 2, which keeps its curve
        // parallel to the track's.
        if (chosen) painter.fill_rect(layout::inset(segment, 2.0), theme.accent.with_alpha(theme.accent.a * alpha), theme.corner_radius - 2.0);
        paint::TextStyle style = segment_style();
        const paint::Color color = chosen ? theme.accent_text : theme.text;
        style.color = color.with_alpha(color.a * alpha);
        // The text is centred by its measured height: 20 inside a segment of 32 starts 6 below the
        // top.
        const double text_height = painter.measure_text(labels_[i], style, std::nullopt).height;
        const double y = segment.y0 + (segment.height() - text_height) / 2.0;
        painter.text(Rect{segment.x0, y, segment.x1, y + text_height}, labels_[i], style, false);
    }
    if (focused_) focus_ring::draw(painter, theme, track_, theme.corner_radius, theme.surface_raised, alpha);
}

void ToggleGroup::handle_event(const event::Event& event, event::EventContext& context) {
    if (const auto* down = std::get_if<event::PointerDown>(&event)) {
        if (down->button != event::PointerButton::Left || !track_.contains(down->x, down->y)) return;
        // A press on a disabled group is consumed too, though it selects nothing.
        context.consume();
        if (!is_enabled()) return;
        for (std::size_t i = 0; i < labels_.size(); ++i) {
            if (segment_rect(i).contains(down->x, down->y) && select(i)) context.request_redraw();
        }
        return;
    }
    if (const auto* key = std::get_if<event::KeyDown>(&event); key && focused_ && is_enabled() && !labels_.empty()) {
        // With nothing chosen, Right starts at the first segment and Left at the last. Otherwise
        // the index moves by one and stops at the ends: of three segments, Right from 2 stays at
        // 2.
        const bool none = selected_ >= labels_.size();
        std::uint64_t next = selected_;
        if (key->key == event::Key::Right) next = none ? 0 : std::min<std::uint64_t>(selected_ + 1, labels_.size() - 1);
        else if (key->key == event::Key::Left) next = none ? labels_.size() - 1 : (selected_ == 0 ? 0 : selected_ - 1);
        else return;
        context.consume();
        // At an end next equals selected_, so the key is consumed without another callback or
        // invocation.
        if (next != selected_ && select(next)) context.request_redraw();
    }
}

bool ToggleGroup::perform_semantic_action(std::string_view action_id, const SemanticAction&, ActionContext& context) {
    // key_action_numbers never returns an empty list, so front is valid below. Its first number is
    // the segment index.
    const std::optional<std::vector<std::uint64_t>> numbers = key_action_numbers(action_id);
    if (!numbers || !is_enabled()) return false;
    if (!select(numbers->front())) return false;
    context.redraw = true;
    return true;
}

std::unordered_set<std::string> ToggleGroup::resource_operation_handlers() const {
    if (!binding_) return {};
    return {std::string(kSelectOperation)};
}

AccessibilityDescription ToggleGroup::accessibility() const {
    return AccessibilityDescription{3, Role::RadioGroup, std::string(selected_label().value_or("")), labels_};
}

// Hands out one invocation per call, oldest first, so a caller repeats it until it returns
// nothing.
std::optional<ControlInvocation> ToggleGroup::take_control_invocation() {
    if (!binding_ || binding_->queue.empty()) return std::nullopt;
    ControlInvocation next = std::move(binding_->queue.front());
    binding_->queue.pop_front();
    return next;
}

// An unbound group offers one entry per label through its accessibility actions; a bound group
// offers a single entry for its action instead.
std::vector<ControlActionBinding> ToggleGroup::control_action_bindings() const {
    if (!binding_) return semantic_action_bindings(accessibility());
    return {bound_entry(id_.value_or(std::string{}), binding_->binding)};
}

void ToggleGroup::refresh_control_action_availability(const Record& availability) {
    if (!binding_) return;
    // When the record says nothing about this control, the previous availability stays in force.
    if (const std::optional<bool> available = availability_in(availability)) {
        if (binding_->available != *available) redraw_ = true;
        binding_->available = *available;
    }
}

std::vector<vask_actions::resource::Resource> ToggleGroup::resources() const {
    if (!bound_resource_) return {};
    return {*bound_resource_};
}

Outcome ToggleGroup::invoke_resource_operation_v2(std::uint8_t kind, std::string_view operation,
                                                  std::string_view payload, const Record&) {
    if (kind == 0 || !binding_ || operation != kSelectOperation) return Outcome::not_handled();
    // With exceptions switched off, malformed text gives a discarded value. That is not an object,
    // so the next test declines it.
    const nlohmann::json request = nlohmann::json::parse(payload, nullptr, false);
    if (!request.is_object()) return Outcome::not_handled();
    const auto control = request.find("control");
    if (control == request.end() || !control->is_string() || *control != id_.value_or(std::string{})) {
        return Outcome::not_handled();  // meant for another segmented control
    }
    // Tested only after the control id matched, so a disabled group does not answer for requests
    // meant for others.
    if (!is_enabled()) return Outcome::failed("This control is not available right now.");
    // Only an index that names one of the segments selects anything.
    const auto index = request.find("index");
    const bool integer = index != request.end() && index->is_number_integer();
    // A parsed -1 is stored as a signed integer and would wrap to a huge number if read as
    // unsigned, so the sign is tested first. 1.0 is stored as floating point and already fails the
    // integer test.
    const bool negative = integer && !index->is_number_unsigned() && index->get<std::int64_t>() < 0;
    if (!integer || negative || index->get<std::uint64_t>() >= labels_.size()) {
        return Outcome::failed("The segment index does not name one of this control's segments.");
    }
    select(index->get<std::uint64_t>());
    return Outcome::handled();
}

bool ToggleGroup::needs_redraw() const {
    return redraw_ || selected_ != last_drawn_index_ || focused_ != last_drawn_focus_;
}

// True while the track is all zeros. Once apply_layout has given it a real rectangle, this no
// longer asks for layout.
bool ToggleGroup::is_layout_dirty() const { return layout::is_all_zeros(track_); }

}  // namespace vask_ui::widget::toggle_group
