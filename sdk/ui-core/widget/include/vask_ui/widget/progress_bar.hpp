#pragma once

#include <optional>
#include <string>

#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::progress_bar {

// A determinate bar (a fraction from 0 to 1) or a waiting bar that moves while motion is on.
class ProgressBar final : public Widget {
public:
    static constexpr double kHeight = 6.0;

    explicit ProgressBar(double fraction);
    static ProgressBar indeterminate();

    ProgressBar with_label(std::string label) &&;
    void set_motion_off(bool off) { motion_off_ = off; }

    double fraction() const { return fraction_; }
    bool animated() const { return animated_; }
    const std::optional<std::string>& label() const { return label_; }
    // The filled part of the track; for a waiting bar, where the moving piece is at the phase (0 to 1).
    Rect fill_rect(double phase) const;
    Rect track_rect() const;

    std::string type_name() const override { return "vask_ui::widget::progress_bar::ProgressBar"; }
    std::string_view short_type_name() const override { return "ProgressBar"; }
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext&) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    Rect get_rect() const override { return rect_; }
    AccessibilityDescription accessibility() const override;
    bool needs_animation_frame() const override { return animated_ && !motion_off_; }
    bool needs_redraw() const override { return redraw_ || (animated_ && !motion_off_); }
    void mark_drawn() override { redraw_ = false; }
    bool is_layout_dirty() const override;

private:
    double fraction_ = 0.0;
    std::optional<std::string> label_;
    Rect rect_{};
    bool redraw_ = true;
    bool animated_ = false;
    bool motion_off_ = false;
};

}  // namespace vask_ui::widget::progress_bar
