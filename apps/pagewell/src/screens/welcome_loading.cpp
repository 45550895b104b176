#include "screens/welcome_loading.hpp"

#include <memory>

#include "screens/blocks.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/row.hpp"

namespace pagewell::screens {

namespace {

BoxedWidget card(std::string title, BoxedWidget body) {
    return std::make_unique<Card>(vask_ui::widget::card::surface(std::move(title), nullptr, std::move(body)));
}

}  // namespace

BoxedWidget loading_view() {
    Column body = Column()
                      .push(body_text("Looking for printers, scanners, and unfinished documents."))
                      .push(gap(16))
                      .push(ProgressBar::indeterminate().with_label("Loading Pagewell"));
    Column screen = Column()
                        .push(app_header("Checking printers and documents"))
                        .push(gap(32))
                        .push(card("Getting things ready", std::make_unique<Column>(std::move(body))));
    screen.inset = kScreenInset;
    return std::make_unique<Column>(std::move(screen));
}

BoxedWidget welcome_view() {
    Column first_printer =
        Column()
            .push(heading_text("Nearby printers appear automatically", 18.0f))
            .push(body_text("Choose Find printers and we\u2019ll guide you. Drivers and network details stay out of "
                            "the way unless you need them."))
            .push(gap(18))
            .push(Row().push(inert_button("pagewell.add.first", "Find printers"))
                      .push(inert_button("pagewell.help", "Connection help")));
    Column screen =
        Column()
            .push(app_header("Print and scan without digging through settings"))
            .push(gap(36))
            .push(card("Set up your first printer", std::make_unique<Column>(std::move(first_printer))))
            .push(gap(18))
            .push(card("Already have a document?",
                       body_text("Open it and choose Print, or drop it here to preview pages and finishing options "
                                 "before anything is sent.")));
    screen.inset = kScreenInset;
    return std::make_unique<Column>(std::move(screen));
}

}  // namespace pagewell::screens
