#include "vips_support.hpp"

#include "media/vips/start.hpp"

namespace media::ocr::detail {

bool vips_ready() { return media::vips::started(); }

std::string take_error(const char* fallback) {
    char* text = vips_error_buffer_copy();
    std::string message = text != nullptr ? text : "";
    g_free(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message.empty() ? fallback : message;
}

}  // namespace media::ocr::detail
