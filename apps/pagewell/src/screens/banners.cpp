/*
 * Turns a notice into a dismissible banner, and a list of failed area names into a card with a
 * retry button. Notice text passes through printable_text first, while area names go into the
 * card's sentence as they come. The retry button does nothing itself but send Refresh; the card
 * disappears once a later call receives an empty list.
 */
#include "screens/banners.hpp"

#include <memory>

#include "screens/icons.hpp"
#include "screens/texts.hpp"
#include "screens/unicode_text.hpp"
#include "screens/widget_names.hpp"
#include "vask_ui/widget/banner.hpp"
#include "vask_ui/widget/builders.hpp"

namespace pagewell::screens {

namespace {

// An area is named only when it stands alone and is one of these three words; two failures, or an
// unknown word, fall through to the general title.
std::string problem_title(const std::vector<std::string>& areas) {
    if (areas.size() == 1) {
        if (areas[0] == "printers") return "Printers couldn't be checked";
        if (areas[0] == "documents") return "Print jobs couldn't be checked";
        if (areas[0] == "scanners") return "Scanners couldn't be checked";
    }
    return "Some device information couldn't be checked";
}

// "printers" and "scanners" become "printers or scanners"; a single area comes back unchanged.
std::string joined_with_or(const std::vector<std::string>& areas) {
    std::string joined;
    for (const std::string& area : areas) {
        if (!joined.empty()) joined += " or ";
        joined += area;
    }
    return joined;
}

}  // namespace

BoxedWidget banner_view(const model::Notice& notice) {
    // Notices carry file and printer names from outside; their controls are not shown.
    const std::string title = printable_text(notice.title);
    Banner banner = (notice.success ? Banner::success(title) : Banner::error(title))
                        .with_message(printable_text(notice.body));
    banner.set_dismissible(true);
    return std::make_unique<Banner>(std::move(banner));
}

std::optional<BoxedWidget> service_problem_banner(const std::vector<std::string>& areas, const MessageSender& sender) {
    if (areas.empty()) return std::nullopt;
    const std::string body = "Pagewell couldn't get " + joined_with_or(areas) +
                             " right now. Your saved devices and documents have not been removed.";
    BoxedWidget retry = icon_button("pagewell.service.retry", "Try again", icon::kAgain, sender, msg::Refresh{});
    return std::make_unique<vask_ui::widget::card::Card>(
        vask_ui::widget::surface_card(problem_title(areas), std::move(retry), body_text(body)));
}

}  // namespace pagewell::screens
