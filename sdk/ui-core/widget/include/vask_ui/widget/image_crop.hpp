#pragma once

#include <cstdint>

#include "vask_ui/widget/crop_selection.hpp"
#include "vask_ui/widget/image.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/widget.hpp"

namespace vask_ui::widget::image_crop {

enum class Interaction : std::uint8_t { Moving = 0, Resizing = 1, Resting = 2 };

// The page with a crop rectangle over it that the user drags; the rectangle lives in a shared
// cell as fractions of the page. Pixels that do not fit the size are never drawn.
class ImageCropEditor final : public Widget {
public:
    static constexpr double kHandle = 10.0;
    static constexpr double kMinimumFraction = 0.05;
    // How far an arrow key moves a corner, as a fraction of the page; with Shift, the larger step.
    static constexpr double kKeyStep = 0.01;
    static constexpr double kLargeKeyStep = 0.1;

    ImageCropEditor(image::Pixels rgba, std::uint32_t width, std::uint32_t height, LocalState<CropSelection> crop);

    Interaction interaction() const { return interaction_; }
    const image::Image& page() const { return page_; }
    // The page's picture and the crop rectangle on screen.
    Rect picture_rect() const { return page_.picture_rect(page_.get_rect()); }
    Rect selection_rect() const;
    // The corner that the arrow keys move: 0 top left, 1 top right, 2 bottom right, 3 bottom
    // left. The one nearest the pointer while it is over the page; Space passes it on clockwise.
    int active_corner() const { return active_corner_; }

    std::string type_name() const override { return "vask_ui::widget::image_crop::ImageCropEditor"; }
    std::string_view short_type_name() const override { return "ImageCropEditor"; }
    LayoutRecord build_layout() const override;
    void apply_layout(const Rect& rect, const LayoutContext& context) override;
    void draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
              const DrawContext& context) const override;
    void handle_event(const event::Event& event, event::EventContext& context) override;
    Rect get_rect() const override { return rect_; }
    bool is_focusable() const override { return true; }
    void set_focus(bool focused) override;
    bool is_focused() const override { return focused_; }
    AccessibilityDescription accessibility() const override;
    bool perform_semantic_action(std::string_view action_id, const SemanticAction& action,
                                 ActionContext& context) override;

private:
    void publish(CropSelection selection);
    // Moves the active corner by fractions of the page, keeping the crop on the page and at
    // least the minimum size.
    void move_active_corner(double dx, double dy);
    bool handle_key(const event::KeyDown& key);
    int nearest_corner(Point at) const;

    Interaction interaction_ = Interaction::Resting;
    image::Image page_;
    LocalState<CropSelection> crop_;
    Rect rect_{};
    bool focused_ = false;
    int active_corner_ = 0;
    Point anchor_{};
    CropSelection start_{};
    bool grab_left_ = false, grab_top_ = false, grab_right_ = false, grab_bottom_ = false;
};

}  // namespace vask_ui::widget::image_crop
