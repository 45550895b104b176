/*
 * Makes small widgets with their style already set, and puts several of them together as the app
 * header. Each call builds a new widget and hands it to the caller, and nothing is kept between
 * calls.
 */
#include "screens/blocks.hpp"

#include <memory>

#include "vask_ui/widget/button.hpp"
#include "vask_ui/widget/button_binding.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/text.hpp"

namespace pagewell::screens {

using vask_ui::widget::button::Button;
using vask_ui::widget::column::Column;
using vask_ui::widget::container::Container;
using vask_ui::widget::row::Row;
using vask_ui::widget::text::Text;

// Takes no sender and no message, so a press posts nothing to the surface.
BoxedWidget inert_button(std::string_view key, std::string_view label) {
    Button button(std::string(key), std::string(label), 0);
    button.min_height = button_min_height;
    return std::make_unique<Button>(vask_ui::widget::bind_button_action(std::move(button)));
}

BoxedWidget body_text(std::string_view text) {
    auto widget = std::make_unique<Text>(std::string(text));
    widget->set_size(14.0f);
    return widget;
}

BoxedWidget secondary_text(std::string_view text) {
    auto widget = std::make_unique<Text>(std::string(text));
    widget->set_size(13.0f);
    widget->set_secondary(true);
    return widget;
}

// The caller chooses the size, but the weight is fixed so that headings of different sizes still
// match.
BoxedWidget heading_text(std::string_view text, float size) {
    auto widget = std::make_unique<Text>(std::string(text));
    widget->set_size(size);
    widget->set_weight(2);
    return widget;
}

// An empty container with only its height set, used to hold rows of a column apart.
BoxedWidget gap(float height) {
    auto box = std::make_unique<Container>();
    box->height = height;
    return box;
}

BoxedWidget app_header(std::string_view subtitle) {
    Container title_block = Container().with_child(
        Column().push(heading_text("Pagewell", 28.0f)).push(secondary_text(subtitle)));
    // The title side has a minimum and may grow, while the buttons stay at 300, so the two ask for
    // at least 520 together.
    title_block.min_width = 220.0f;
    title_block.expand = 1;

    Container buttons = Container().with_child(
        Row().push(inert_button("pagewell.add", "Add printer")).push(inert_button("pagewell.print", "Print a document")));
    buttons.width = 300.0f;

    return std::make_unique<Row>(Row().push(std::move(title_block)).push(std::move(buttons)));
}

}  // namespace pagewell::screens
