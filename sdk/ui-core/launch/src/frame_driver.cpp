/*
 * Carries one turn of the window from news to pixels. Updates, hooks and size changes only file
 * requests with the plan, and later steps of the same round serve them, so the order in round
 * matters: layout comes before animation, and painting comes last. A round that files nothing and
 * has no frame due paints nothing.
 */
#include "frame_driver.hpp"

namespace vask_ui::launch {

FrameDriver::FrameDriver(widget::Widget& root, FrameTarget& target, const paint::TextMeasurer& measurer,
                         const theme::Theme& theme)
    : root_(root),
      target_(target),
      measurer_(measurer),
      theme_(theme),
      pictures_seen_(paint::background_pictures_ready()) {}

bool FrameDriver::round(Clock::time_point now) {
    if (view_.before_update) view_.before_update();
    const bool news = root_.update();
    if (news) plan_.request_layout();
    if (round_hook_ && round_hook_()) plan_.request_layout();
    // Asked after both the update and the hook, so a rebuild made by either is laid out in this
    // round.
    if (root_.take_structure_dirty()) {
        if (view_.rebuilt) view_.rebuilt();
        plan_.request_layout();
    }
    // A window that changed size without telling (or before its first event) is laid out anew.
    if (laid_out_size_ != target_.logical_size()) plan_.request_layout();
    if (plan_.layout_due()) lay_out();
    // A picture finished in the background takes the place of its placeholder.
    if (const std::uint64_t ready = paint::background_pictures_ready(); ready != pictures_seen_) {
        pictures_seen_ = ready;
        plan_.request_repaint();
    }
    // After layout, so that animation damage is taken from the widgets' new rectangles.
    plan_.animate(root_, now);
    if (std::optional<Repaint> owed = plan_.take_repaint()) paint(*owed);
    return news;
}

void FrameDriver::lay_out() {
    const Size size = target_.logical_size();
    const widget::LayoutContext context{&measurer_, size};
    const Rect area{0, 0, size.width, size.height};
    root_.apply_layout(area, context);
    // The hook sees finished rectangles, and a change it makes gets one more pass. It is not asked
    // again, so the two cannot loop.
    if (view_.laid_out && view_.laid_out()) root_.apply_layout(area, context);
    laid_out_size_ = size;
    // Clears only the layout request; the whole repaint filed with it stays owed.
    plan_.laid_out();
}

void FrameDriver::paint(const Repaint& repaint) {
    const double scale = target_.scale();
    target_.show(theme_.background, repaint, [&](paint::CairoPainter& painter, const Rect& clip) {
        const widget::DrawContext context{clip};
        root_.draw_with_presence(painter, theme_, scale, 1.0, context);
        root_.draw_overlay(painter, theme_, scale, 1.0, context);
        if (view_.draw_over) view_.draw_over(painter, target_.logical_size());
    });
    root_.mark_drawn();
    if (view_.painted) view_.painted();
}

}  // namespace vask_ui::launch
