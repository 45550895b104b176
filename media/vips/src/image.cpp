/*
 * Turns libvips's error buffer into one trimmed message; vips_error_buffer_copy also empties it,
 * so nothing stale reaches the next caller.
 */
#include "media/vips/image.hpp"

namespace media::vips {

std::string take_error(const char* fallback) {
    const handles::GPtr<char> text(vips_error_buffer_copy());
    std::string message = text != nullptr ? text.get() : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message.empty() ? fallback : message;
}

}  // namespace media::vips
