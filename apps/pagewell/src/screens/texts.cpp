#include "screens/texts.hpp"

#include <memory>
#include <string>

#include "vask_ui/widget/text.hpp"

namespace pagewell::screens {

using vask_ui::widget::text::Text;

namespace {
constexpr float kBodySize = 14.0f;
constexpr float kSecondarySize = 13.0f;
constexpr std::uint8_t kHeadingWeight = 2;
}  // namespace

BoxedWidget body_text(std::string_view text) {
    auto widget = std::make_unique<Text>(std::string(text));
    widget->set_size(kBodySize);
    return widget;
}

BoxedWidget secondary_text(std::string_view text) {
    auto widget = std::make_unique<Text>(std::string(text));
    widget->set_size(kSecondarySize);
    widget->set_secondary(true);
    return widget;
}

BoxedWidget heading_text(std::string_view text, float size) {
    auto widget = std::make_unique<Text>(std::string(text));
    widget->set_size(size);
    widget->set_weight(kHeadingWeight);
    return widget;
}

}  // namespace pagewell::screens
