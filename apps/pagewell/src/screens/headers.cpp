/*
 * Builds two kinds of screen top: one with a way back to the dashboard, and one with the
 * application's name beside two buttons that do nothing. Both use the same title size, so titles
 * match between screens.
 */
#include "screens/headers.hpp"

#include <memory>

#include "screens/icons.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/row.hpp"

namespace pagewell::screens {

namespace {
constexpr float kGapUnderBack = 14.0f;
constexpr float kTitleBlockMinWidth = 220.0f;
constexpr float kHeaderButtonsWidth = 300.0f;
}  // namespace

// The back button is labelled with the place it leads to, not with the current title, and sends
// ShowDashboard whichever screen it is on.
BoxedWidget page_header(std::string_view title, std::string_view subtitle, const MessageSender& sender) {
    Column header = Column()
                        .push(icon_button("pagewell.back", "Pagewell", icon::kBack, sender, msg::ShowDashboard{}))
                        .push(gap(kGapUnderBack))
                        .push(heading_text(title, kScreenTitleSize))
                        .push(secondary_text(subtitle));
    return std::make_unique<Column>(std::move(header));
}

BoxedWidget app_header(std::string_view subtitle) {
    Container title_block = Container().with_child(
        Column().push(heading_text("Pagewell", kScreenTitleSize)).push(secondary_text(subtitle)));
    // The title may grow from 220 while the buttons keep 300, so the header asks for at least 520.
    title_block.min_width = kTitleBlockMinWidth;
    title_block.expand = 1;

    Container buttons = Container().with_child(
        Row().push(inert_button("pagewell.add", "Add printer")).push(inert_button("pagewell.print", "Print a document")));
    buttons.width = kHeaderButtonsWidth;

    return std::make_unique<Row>(Row().push(std::move(title_block)).push(std::move(buttons)));
}

}  // namespace pagewell::screens
