#include "model/records.hpp"

namespace pagewell::model {

RecognitionLanguage RecognitionLanguage::for_index(std::uint64_t index) {
    switch (index) {
        case 1: return {"deu", "German"};
        case 2: return {"fra", "French"};
        case 3: return {"spa", "Spanish"};
        default: return {"eng", "English"};
    }
}

std::string_view RecognitionLanguage::code_for_name(std::string_view display_name) {
    if (display_name == "German") return "deu";
    if (display_name == "French") return "fra";
    if (display_name == "Spanish") return "spa";
    return "eng";
}

}  // namespace pagewell::model
