/*
 * Wraps widgets in boxes, rows and columns that settle their size and place. `scrolling_page`
 * builds on `page_frame`: the column goes into a scrollable, and that into a capped box between
 * two spacers. Functions that take a child move it into their result, so the returned tree owns
 * it.
 */
#include "screens/layout.hpp"

#include <string>
#include <memory>

#include "screens/texts.hpp"
#include "screens/unicode_text.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"
#include "vask_ui/widget/spacer.hpp"

namespace pagewell::screens {

namespace {
constexpr float kSupplyBarGap = 6.0f;
}  // namespace

BoxedWidget gap(float height) {
    auto box = std::make_unique<Container>();
    box->height = height;
    return box;
}

BoxedWidget page_frame(BoxedWidget child, float max_width) {
    Container content = Container().with_child(std::move(child));
    content.max_width = max_width;
    // The content takes the room up to its cap; the spacers share what is left on both sides.
    content.fit_content = 0;
    // In a window 1200 wide, a cap of 920 leaves 140 for each spacer.
    Row frame = Row().push(Spacer()).push(std::move(content)).push(Spacer());
    // Spacing between the items would take width from the content even when the spacers have
    // shrunk to nothing.
    frame.spacing = 0.0;
    frame.stretch = 1;
    return std::make_unique<Row>(std::move(frame));
}

BoxedWidget scrolling_page(Column screen, float max_width) {
    // Replaces any stretch and inset that the caller has set on the column.
    screen.stretch = 1;
    screen.inset = kScreenInset;
    return page_frame(std::make_unique<Scrollable>(Scrollable().with_child(std::move(screen))), max_width);
}

BoxedWidget expanding(BoxedWidget child) {
    Container box = Container().with_child(std::move(child));
    box.expand = 1;
    box.fit_content = 0;
    return std::make_unique<Container>(std::move(box));
}

// `value` is shown as given, unlike the label, so callers should pass text of their own making.
BoxedWidget supply_row(std::string_view label, std::string_view value, double fraction) {
    // Supply names come from the printer itself.
    const std::string shown = printable_text(label);
    Column column = Column()
                        .push(body_text(shown + ": " + std::string(value)))
                        .push(gap(kSupplyBarGap))
                        .push(ProgressBar(fraction).with_label(shown + " level"));
    column.stretch = 1;
    return std::make_unique<Column>(std::move(column));
}

}  // namespace pagewell::screens
