#include "vask_ui/widget/builders.hpp"

namespace vask_ui::widget {

card::Card surface_card(const std::string& title, BoxedWidget action, BoxedWidget body) {
    return card::surface(title, std::move(action), std::move(body));
}
card::Card surface_card(std::string_view title, BoxedWidget action, BoxedWidget body) {
    return card::surface(std::string(title), std::move(action), std::move(body));
}
card::Card surface_card(std::string&& title, BoxedWidget body) {
    return card::surface(std::move(title), nullptr, std::move(body));
}
card::Card surface_card(std::string_view title, BoxedWidget body) {
    return card::surface(std::string(title), nullptr, std::move(body));
}

}  // namespace vask_ui::widget
