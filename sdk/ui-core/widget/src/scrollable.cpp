/*
 * Shows a child taller than its viewport by placing it higher up and clipping it to rect_.
 * apply_layout measures the child without a height limit, stores content_height_, clamps offset_
 * and positions the child. Wheel, keys, thumb drags and reveal_descendant all go through
 * scroll_by, which changes offset_ and marks the layout dirty; the child moves at the next layout.
 * max_offset and thumb_rect depend on rect_ and content_height_, so they mean something only after
 * a layout.
 */
#include "vask_ui/widget/scrollable.hpp"

#include <algorithm>
#include <cmath>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/focus_ring.hpp"
#include "vask_ui/widget/child_list.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::scrollable {

namespace {
constexpr double kBarWidth = 6.0;
constexpr double kBarSpace = kBarWidth + 4.0;  // the bar and a gap before the content

bool holds_focus(const Widget& widget) {
    // The widget itself is not tested, just its descendants, which is why the key handling checks
    // focused_ separately.
    for (const Widget* child : widget.children()) {
        if (child != nullptr && (child->is_focused() || holds_focus(*child))) return true;
    }
    return false;
}
}  // namespace

Scrollable::Scrollable() { vertical.enabled = true; }

Scrollable Scrollable::with_child(BoxedWidget child) && {
    child_ = std::move(child);
    structure_dirty_ = true;
    layout_dirty_ = true;
    return std::move(*this);
}

std::string Scrollable::type_name() const { return "vask_ui::widget::scrollable::Scrollable"; }

double Scrollable::max_offset() const { return std::max(0.0, content_height_ - rect_.height()); }

void Scrollable::scroll_by(double distance) {
    // NaN would pass through the clamp and stay in offset_, so it is stopped here.
    if (!vertical.enabled || !std::isfinite(distance)) return;
    const double next = std::clamp(offset_ + distance, 0.0, max_offset());
    // At either end nothing changes, so no layout is asked for and the cell is not published
    // again.
    if (next == offset_) return;
    offset_ = next;
    layout_dirty_ = true;
    redraw_ = true;
    if (offset_cell) offset_cell->publish(static_cast<float>(offset_));
}

void Scrollable::restore_offset(double offset) {
    if (!vertical.enabled || !std::isfinite(offset) || offset <= 0.0) return;
    // The offset is not clamped here, since the content may not be measured yet and max_offset
    // would then be 0. apply_layout brings it into range.
    offset_ = offset;
    layout_dirty_ = true;
    redraw_ = true;
}

LayoutRecord Scrollable::build_layout() const {
    LayoutRecord record;
    record.shrink = true;
    record.content = [this](const LayoutContext& context) {
        Size size{};
        // The child is offered unlimited height so that it reports its full length rather than the
        // viewport's.
        if (child_) size = layout::preferred_size(*child_, layout::offer(context, context.available.width, layout::kUnbounded));
        // A viewport takes the height it is offered; only unbounded does it shrink to its content.
        if (layout::is_finite(context.available.height)) size.height = context.available.height;
        return size;
    };
    return record;
}

void Scrollable::apply_layout(const Rect& rect, const LayoutContext& context) {
    rect_ = rect;
    content_height_ = 0.0;
    if (child_) {
        double width = std::max(0.0, rect.width() - (keep_bar_space ? kBarSpace : 0.0));
        content_height_ = layout::preferred_size(*child_, layout::offer(context, width, layout::kUnbounded)).height;
        // Content that scrolls makes room for the bar, so the bar never lies over its edge.
        if (!keep_bar_space && content_height_ > rect.height()) {
            // The width changed, so the height must be measured again: narrower text may wrap onto
            // more lines.
            width = std::max(0.0, rect.width() - kBarSpace);
            content_height_ = layout::preferred_size(*child_, layout::offer(context, width, layout::kUnbounded)).height;
        }
        // Content that became shorter pulls the offset back, and this has to happen before the
        // child is placed with it.
        offset_ = std::clamp(offset_, 0.0, max_offset());
        // With the viewport at y 100 and an offset of 30, the child starts at 70.
        child_->apply_layout(Rect{rect.x0, rect.y0 - offset_, rect.x0 + width, rect.y0 - offset_ + content_height_}, context);
    }
    laid_out();
}

std::optional<Rect> Scrollable::thumb_rect() const {
    const double viewport = rect_.height();
    if (content_height_ <= viewport || viewport <= 0.0) return std::nullopt;
    // The thumb shows the visible share of the content: a viewport of 200 over 800 gives a length
    // of 50 and a travel of 150. An offset of 300 out of 600 then puts it 75 below the top. Long
    // content stops at 24, so the thumb can still be grabbed.
    const double length = std::max(24.0, viewport * viewport / content_height_);
    const double travel = viewport - length;
    const double top = rect_.y0 + (max_offset() > 0.0 ? travel * offset_ / max_offset() : 0.0);
    return Rect{rect_.x1 - kBarWidth, top, rect_.x1, top + length};
}

void Scrollable::draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                      const DrawContext& context) const {
    if (!child_) return;
    child_list::draw_clipped(*child_, rect_, painter, theme, scale, opacity, context);
    if (auto thumb = thumb_rect()) {
        painter.fill_rect(*thumb, theme.text_secondary.with_alpha(0.5 * opacity), kBarWidth / 2.0);
    }
    // A view that holds no control takes the focus itself; its ring lies inside it, where no
    // clipping ancestor can cut it off.
    if (focused_) {
        focus_ring::draw(painter, theme, layout::inset(rect_, focus_ring::kReach), theme.corner_radius, theme.background,
                         opacity);
    }
}

bool Scrollable::scroll_lines(double lines) {
    const double before = offset_;
    scroll_by(lines * vertical.line_step);
    return offset_ != before;
}

void Scrollable::handle_event(const event::Event& event, event::EventContext& context) {
    const std::optional<Point> pointer = layout::pointer_of(event);
    if (const auto* scroll = std::get_if<event::Scroll>(&event); scroll && rect_.contains(scroll->x, scroll->y)) {
        if (child_) child_->handle_event(event, context);  // a scrolling child goes first
        if (context.handled) return;
        // The wheel event is consumed only if the view moved, so at its end an outer scrolling
        // view can take over.
        if (scroll_lines(scroll->dy)) {
            context.request_layout();
            context.consume();
        }
        return;
    }
    if (const auto* down = std::get_if<event::PointerDown>(&event)) {
        if (auto thumb = thumb_rect(); thumb && thumb->contains(down->x, down->y)) {
            dragging_bar_ = true;
            drag_anchor_ = down->y;
            context.capture_pointer = true;
            context.consume();
            return;
        }
    }
    if (dragging_bar_) {
        if (const auto* move = std::get_if<event::PointerMove>(&event)) {
            auto thumb = thumb_rect();
            const double travel = thumb ? rect_.height() - thumb->height() : 0.0;
            // Pointer distance is scaled from thumb travel to content: with a travel of 150 and a
            // maximum offset of 600, 10 units of pointer movement scroll by 40.
            if (travel > 0.0) scroll_by((move->y - drag_anchor_) * max_offset() / travel);
            // The anchor follows the pointer because each move adds just the distance since the
            // last one.
            drag_anchor_ = move->y;
            context.request_layout();
            context.consume();
            return;
        }
        if (std::holds_alternative<event::PointerUp>(event)) {
            dragging_bar_ = false;
            context.consume();
            return;
        }
    }
    // Pointer events outside the viewport do not reach content scrolled out of sight.
    if (pointer && !rect_.contains(pointer->x, pointer->y) && !std::holds_alternative<event::PointerUp>(event) &&
        !(child_ && child_->wants_pointer_capture())) {
        // Releases still get through, and so does everything while the child wants the pointer
        // captured, so a press begun inside can end outside.
        return;
    }
    if (child_) child_->handle_event(event, context);
    // The keys that scroll work while the view or a control inside it has the focus.
    if (context.handled || !(focused_ || holds_focus(*this))) return;
    if (const auto* key = std::get_if<event::KeyDown>(&event)) {
        const double page = rect_.height() * vertical.page_factor;
        const double before = offset_;
        switch (key->key) {
            case event::Key::Up: scroll_by(-vertical.line_step); break;
            case event::Key::Down: scroll_by(vertical.line_step); break;
            case event::Key::PageUp: scroll_by(-page); break;
            case event::Key::PageDown: scroll_by(page); break;
            case event::Key::Home: scroll_by(-offset_); break;
            case event::Key::End: scroll_by(max_offset() - offset_); break;
            // Keys that do not scroll stay unconsumed.
            default: return;
        }
        // Unlike the wheel, a scrolling key is consumed even when the view is already at its end.
        if (offset_ != before) context.request_layout();
        context.consume();
    }
}

bool Scrollable::reveal_descendant(const Widget* target) {
    if (!child_) return false;
    // The child is asked first, so scrolling views further in act before this one. False means the
    // target is not inside, and nothing moves here.
    if (child_.get() != target && !child_->reveal_descendant(target)) return false;
    const Rect wanted = target->get_rect();
    if (wanted.y0 < rect_.y0) {
        scroll_by(wanted.y0 - rect_.y0);
    } else if (wanted.y1 > rect_.y1) {
        // The smaller distance keeps the target's top in view. In a viewport of 0 to 100, a target
        // at 80 to 130 scrolls by 30, while one at 150 to 300 scrolls by 150 and not 200.
        scroll_by(std::min(wanted.y1 - rect_.y1, wanted.y0 - rect_.y0));
    }
    return true;
}

AccessibilityDescription Scrollable::accessibility() const { return AccessibilityDescription{0, Role::None, {}, {}}; }

}  // namespace vask_ui::widget::scrollable
