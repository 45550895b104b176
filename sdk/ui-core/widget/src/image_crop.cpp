/*
 * Lets the user choose part of a page by dragging the selection or its edges, or by moving one
 * corner with the arrow keys. The selection is kept in `crop_` as fractions of the picture from 0
 * to 1, so it holds at any display size; `selection_rect` turns it into coordinates for painting
 * and hit testing. Pointer distances are divided by the picture's size to get back to fractions. A
 * drag runs from press through moves to release, with `interaction_` saying which kind it is, and
 * new selections go out through `publish`.
 */
#include "vask_ui/widget/image_crop.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "vask_ui/paint/painter.hpp"
#include "vask_ui/theme/theme.hpp"
#include "vask_ui/widget/focus_ring.hpp"
#include "vask_ui/widget/layout.hpp"

namespace vask_ui::widget::image_crop {

namespace {

// The selection's corners in the order `active_corner` counts them: clockwise from the top left.
std::array<Point, 4> corners_of(const Rect& sel) {
    return {Point{sel.x0, sel.y0}, Point{sel.x1, sel.y0}, Point{sel.x1, sel.y1}, Point{sel.x0, sel.y1}};
}

// Keeps the edges on the page, in order, and at least the minimum apart.
CropSelection sanitized(CropSelection s, double minimum) {
    // NaN has no place in an ordering and `clamp` would let it through, so values that are not
    // finite become 0.
    auto fix = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    s.left = fix(s.left);
    s.top = fix(s.top);
    s.right = fix(s.right);
    s.bottom = fix(s.bottom);
    // The second step pulls the left edge back when the right one hits the page's end. With a
    // minimum of 0.1, edges at 0.95 and 0.97 become 0.9 and 1.0. Edges in the wrong order have a
    // negative distance and are mended here too: 0.8 and 0.2 become 0.8 and 0.9.
    if (s.right - s.left < minimum) s.right = std::min(1.0, s.left + minimum), s.left = s.right - minimum;
    if (s.bottom - s.top < minimum) s.bottom = std::min(1.0, s.top + minimum), s.top = s.bottom - minimum;
    return s;
}

}  // namespace

ImageCropEditor::ImageCropEditor(image::Pixels rgba, std::uint32_t width, std::uint32_t height,
                                 LocalState<CropSelection> crop)
    : page_(std::move(rgba), width, height), crop_(std::move(crop)) {}

Rect ImageCropEditor::selection_rect() const {
    const Rect picture = picture_rect();
    // Works on a corrected copy, so a stored value out of range still gives a rectangle within the
    // picture; `crop_` itself is not changed.
    const CropSelection s = sanitized(crop_.get(), kMinimumFraction);
    return Rect{picture.x0 + s.left * picture.width(), picture.y0 + s.top * picture.height(),
                picture.x0 + s.right * picture.width(), picture.y0 + s.bottom * picture.height()};
}

LayoutRecord ImageCropEditor::build_layout() const { return page_.build_layout(); }

void ImageCropEditor::apply_layout(const Rect& rect, const LayoutContext& context) {
    rect_ = rect;
    // The page keeps clear of the edges by the focus ring's width, so that a box that clips the
    // editor never cuts the ring off.
    page_.apply_layout(layout::inset(rect, focus_ring::kReach), context);
}

void ImageCropEditor::draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                           const DrawContext& context) const {
    if (!page_.pixels_valid()) return;  // nothing to crop on a page whose pixels do not fit its size
    page_.draw(painter, theme, scale, opacity, context);
    const Rect picture = picture_rect();
    const Rect sel = selection_rect();
    const paint::Color shade = theme.overlay.with_alpha(theme.overlay.a * opacity);
    // The upper and lower strips span the full width and the side strips just the selection's
    // height. The four do not overlap, so the translucent shade is not laid on twice at the
    // corners.
    painter.fill_rect(Rect{picture.x0, picture.y0, picture.x1, sel.y0}, shade);
    painter.fill_rect(Rect{picture.x0, sel.y1, picture.x1, picture.y1}, shade);
    painter.fill_rect(Rect{picture.x0, sel.y0, sel.x0, sel.y1}, shade);
    painter.fill_rect(Rect{sel.x1, sel.y0, picture.x1, sel.y1}, shade);
    painter.stroke_rect(sel, theme.accent.with_alpha(opacity), focused_ ? 2.0 : 1.5);
    const std::array<Point, 4> corners = corners_of(sel);
    for (const Point corner : corners) painter.fill_circle(corner, kHandle / 2.0, theme.accent.with_alpha(opacity));
    if (!focused_) return;
    // Around the page (a sheet of paper, white as often as not), and around the corner that the
    // arrow keys move: a larger handle with a rim of the background's colour.
    focus_ring::draw(painter, theme, picture, 0.0, paint::Color{1.0, 1.0, 1.0, 1.0}, opacity);
    const Point active = corners[active_corner_];
    // The larger circle goes first; the accent circle over it leaves a rim 1.5 wide.
    painter.fill_circle(active, kHandle / 2.0 + 3.0, theme.background.with_alpha(opacity));
    painter.fill_circle(active, kHandle / 2.0 + 1.5, theme.accent.with_alpha(opacity));
}

int ImageCropEditor::nearest_corner(Point at) const {
    const std::array<Point, 4> corners = corners_of(selection_rect());
    int nearest = 0;
    double best = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double d = std::hypot(at.x - corners[i].x, at.y - corners[i].y);
        // The first corner sets the starting distance. The strict comparison means that at equal
        // distance the lower index wins.
        if (i == 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    return nearest;
}

void ImageCropEditor::move_active_corner(double dx, double dy) {
    CropSelection next = sanitized(crop_.get(), kMinimumFraction);
    // Corners 0 and 3 lie on the left edge, 0 and 1 on the top, so two tests tell which pair of
    // edges to move.
    const bool left = active_corner_ == 0 || active_corner_ == 3;
    const bool top = active_corner_ == 0 || active_corner_ == 1;
    // The opposite edge stays put and acts as the limit: with the right edge at 0.6 and a minimum
    // of 0.1, the left stops at 0.5. The corner cannot cross over.
    if (left) next.left = std::clamp(next.left + dx, 0.0, next.right - kMinimumFraction);
    else next.right = std::clamp(next.right + dx, next.left + kMinimumFraction, 1.0);
    if (top) next.top = std::clamp(next.top + dy, 0.0, next.bottom - kMinimumFraction);
    else next.bottom = std::clamp(next.bottom + dy, next.top + kMinimumFraction, 1.0);
    publish(next);
}

// Returns whether the key was used, so that `handle_event` leaves other keys unconsumed.
bool ImageCropEditor::handle_key(const event::KeyDown& key) {
    const double step = (key.modifiers & event::Shift) != 0 ? kLargeKeyStep : kKeyStep;
    switch (key.key) {
        case event::Key::Left: move_active_corner(-step, 0.0); return true;
        case event::Key::Right: move_active_corner(step, 0.0); return true;
        case event::Key::Up: move_active_corner(0.0, -step); return true;
        case event::Key::Down: move_active_corner(0.0, step); return true;
        // Steps clockwise through the corners and from 3 back to 0, without changing the
        // selection.
        case event::Key::Space: active_corner_ = (active_corner_ + 1) % 4; return true;
        default: return false;
    }
}

// Corrects the selection on its way out, so callers may pass one that is out of range or too
// small.
void ImageCropEditor::publish(CropSelection selection) { crop_.publish(sanitized(selection, kMinimumFraction)); }

void ImageCropEditor::handle_event(const event::Event& event, event::EventContext& context) {
    const Rect picture = picture_rect();
    // Must come before the branches below: the drag divides by the picture's width and height.
    if (picture.width() <= 0.0 || picture.height() <= 0.0 || !page_.pixels_valid()) return;
    if (const auto* key = std::get_if<event::KeyDown>(&event)) {
        if (!focused_ || !handle_key(*key)) return;
        context.consume();
        context.request_redraw();
        return;
    }
    // With no drag under way, the corner closest to the pointer becomes the one the arrow keys
    // move. The event is not consumed.
    if (const auto* move = std::get_if<event::PointerMove>(&event);
        move && interaction_ == Interaction::Resting && picture.contains(move->x, move->y)) {
        const int nearest = nearest_corner(Point{move->x, move->y});
        // The active corner is marked on screen only while focused, so otherwise there is nothing
        // to repaint.
        if (nearest != active_corner_ && focused_) context.request_redraw(rect_);
        active_corner_ = nearest;
        return;
    }
    if (const auto* down = std::get_if<event::PointerDown>(&event)) {
        if (down->button != event::PointerButton::Left || !rect_.contains(down->x, down->y)) return;
        const Rect sel = selection_rect();
        // The left edge goes before the right and the top before the bottom, so at most one edge
        // per axis is held, even on a tiny selection. A press near a corner holds one of each.
        grab_left_ = std::fabs(down->x - sel.x0) <= kHandle;
        grab_right_ = !grab_left_ && std::fabs(down->x - sel.x1) <= kHandle;
        grab_top_ = std::fabs(down->y - sel.y0) <= kHandle;
        grab_bottom_ = !grab_top_ && std::fabs(down->y - sel.y1) <= kHandle;
        // The tests above measure the distance to endless lines, so the press must also lie near
        // the selection. With a selection from 100 to 200 both ways and a `kHandle` of 10, a press
        // at (100, 500) matches the left line but is not on the edge.
        const bool on_edge = (grab_left_ || grab_right_ || grab_top_ || grab_bottom_) &&
                             down->x >= sel.x0 - kHandle && down->x <= sel.x1 + kHandle &&
                             down->y >= sel.y0 - kHandle && down->y <= sel.y1 + kHandle;
        if (on_edge) {
            interaction_ = Interaction::Resizing;
        } else if (sel.contains(down->x, down->y)) {
            interaction_ = Interaction::Moving;
        } else {
            // The grab flags may stay set here; they are read only while resizing, and the next
            // press on the editor sets them afresh.
            return;
        }
        // Press point and starting selection stay fixed for the whole drag, and each move is
        // worked out from them. Rounding does not build up, and an edge held at its limit follows
        // again once the pointer comes back.
        anchor_ = Point{down->x, down->y};
        start_ = crop_.get();
        active_corner_ = nearest_corner(anchor_);
        focused_ = true;
        // Capture is requested so that the drag can go on when the pointer leaves the editor.
        context.capture_pointer = true;
        context.focus_taken = true;
        context.consume();
        context.request_redraw();
        return;
    }
    if (const auto* move = std::get_if<event::PointerMove>(&event); move && interaction_ != Interaction::Resting) {
        // From pointer distance to fraction: 50 across a picture 400 wide is 0.125.
        const double dx = (move->x - anchor_.x) / picture.width();
        const double dy = (move->y - anchor_.y) / picture.height();
        CropSelection next = start_;
        if (interaction_ == Interaction::Moving) {
            const double w = start_.right - start_.left;
            const double h = start_.bottom - start_.top;
            // The limit depends on the width, so the selection stops at the page's edge without
            // being squeezed: 0.4 wide, starting at 0.5 and moved by 0.3, it ends up from 0.6 to
            // 1.0.
            next.left = std::clamp(start_.left + dx, 0.0, 1.0 - w);
            next.top = std::clamp(start_.top + dy, 0.0, 1.0 - h);
            next.right = next.left + w;
            next.bottom = next.top + h;
        } else {
            // Edges not held keep their starting value, and the limits come from the starting
            // selection too.
            if (grab_left_) next.left = std::clamp(start_.left + dx, 0.0, start_.right - kMinimumFraction);
            if (grab_right_) next.right = std::clamp(start_.right + dx, start_.left + kMinimumFraction, 1.0);
            if (grab_top_) next.top = std::clamp(start_.top + dy, 0.0, start_.bottom - kMinimumFraction);
            if (grab_bottom_) next.bottom = std::clamp(start_.bottom + dy, start_.top + kMinimumFraction, 1.0);
        }
        publish(next);
        context.consume();
        context.request_redraw();
        return;
    }
    // The moves have already published the selection, so the release has just the drag itself to
    // end.
    if (std::holds_alternative<event::PointerUp>(event) && interaction_ != Interaction::Resting) {
        interaction_ = Interaction::Resting;
        context.consume();
    }
}

void ImageCropEditor::set_focus(bool focused) {
    focused_ = focused;
    // Losing focus ends a drag as well; what it has published so far stays.
    if (!focused) interaction_ = Interaction::Resting;
}

AccessibilityDescription ImageCropEditor::accessibility() const {
    return AccessibilityDescription{3, Role::Image, "Crop area", {"reset"}};
}

bool ImageCropEditor::perform_semantic_action(std::string_view action_id, const SemanticAction&, ActionContext& context) {
    // The one action the editor offers: back to the whole page.
    if (action_id != "reset") return false;
    publish(CropSelection{});
    context.redraw = true;
    return true;
}

}  // namespace vask_ui::widget::image_crop
