/*
 * Declares a widget that wraps another and gives it a type name of its own, with the wrapped
 * widget listed as its single child.
 */
#pragma once

#include "vask_ui/widget/widget.hpp"

namespace pagewell::surface {

// A card of the dashboard: holds one finished widget and answers as that widget does.
class DashboardCard : public vask_ui::widget::Widget {
public:
    // The widget must not be null: the forwarding methods and inner() dereference it without a
    // check.
    explicit DashboardCard(vask_ui::widget::BoxedWidget inner) : inner_(std::move(inner)) {}

    std::string type_name() const override;
    void sync() override;
    bool update() override;
    vask_ui::widget::LayoutRecord build_layout() const override;
    void apply_layout(const vask_ui::Rect& rect, const vask_ui::widget::LayoutContext& context) override;
    void draw(vask_ui::paint::Painter& painter, const vask_ui::theme::Theme& theme, double scale, double opacity,
              const vask_ui::widget::DrawContext& context) const override;
    void handle_event(const vask_ui::event::Event& event, vask_ui::event::EventContext& context) override;
    std::vector<const Widget*> children() const override;
    std::vector<Widget*> children_mut() override;
    std::string_view short_type_name() const override;
    vask_ui::Rect get_rect() const override;

    // The reference stays valid only as long as the card keeps its widget.
    const Widget& inner() const { return *inner_; }

private:
    // Set once by the constructor; no method declared here replaces it.
    vask_ui::widget::BoxedWidget inner_;
};

}  // namespace pagewell::surface
