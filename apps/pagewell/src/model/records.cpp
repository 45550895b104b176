/*
 * Looks up recognition languages in kLanguageOptions, by segment index or by English display name:
 * "German" gives "deu", while a miss of either kind gives the first entry, English.
 */
#include "model/records.hpp"

#include <algorithm>

namespace pagewell::model {

RecognitionLanguage RecognitionLanguage::for_index(std::uint64_t index) {
    return option_value(kLanguageOptions, index);
}

std::string_view RecognitionLanguage::code_for_name(std::string_view display_name) {
    const auto found = std::ranges::find(kLanguageOptions, display_name,
                                         [](const auto& option) { return option.value.display_name; });
    return (found == kLanguageOptions.end() ? kLanguageOptions.front() : *found).value.code;
}

}  // namespace pagewell::model
