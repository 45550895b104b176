/*
 * Forwards layout, drawing, events and updates straight to the held widget, so the card adds no
 * behavior or padding of its own. The answers that differ are the two type names, which are the
 * card's, and the child lists, which hold the inner widget itself rather than its children. The
 * card keeps no rectangle: get_rect reports whatever the inner widget was last given.
 */
#include "surface/card/dashboard_card.hpp"

namespace pagewell::surface {

using namespace vask_ui;

std::string DashboardCard::type_name() const { return "pagewell::surface::DashboardCard"; }
void DashboardCard::sync() { inner_->sync(); }
bool DashboardCard::update() { return inner_->update(); }
widget::LayoutRecord DashboardCard::build_layout() const { return inner_->build_layout(); }
void DashboardCard::apply_layout(const Rect& rect, const widget::LayoutContext& context) {
    inner_->apply_layout(rect, context);
}
void DashboardCard::draw(paint::Painter& painter, const theme::Theme& theme, double scale, double opacity,
                         const widget::DrawContext& context) const {
    inner_->draw(painter, theme, scale, opacity, context);
}
void DashboardCard::handle_event(const event::Event& event, event::EventContext& context) {
    inner_->handle_event(event, context);
}
std::vector<const widget::Widget*> DashboardCard::children() const { return {inner_.get()}; }
std::vector<widget::Widget*> DashboardCard::children_mut() { return {inner_.get()}; }
std::string_view DashboardCard::short_type_name() const { return "DashboardCard"; }
Rect DashboardCard::get_rect() const { return inner_->get_rect(); }

}  // namespace pagewell::surface
