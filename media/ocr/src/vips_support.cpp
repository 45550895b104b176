#include "vips_support.hpp"

#include <mutex>

namespace media::ocr::detail {

bool vips_ready() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = VIPS_INIT("pagewell") == 0; });
    return ready;
}

std::string take_error(const char* fallback) {
    char* text = vips_error_buffer_copy();
    std::string message = text != nullptr ? text : "";
    g_free(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message.empty() ? fallback : message;
}

}  // namespace media::ocr::detail
