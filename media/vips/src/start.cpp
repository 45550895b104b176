#include "media/vips/start.hpp"

#include <vips/vips.h>

namespace media::vips {

namespace {

bool start_library() {
    if (VIPS_INIT("pagewell") != 0) return false;
    // Every image here is made once and handed on (a decoded scan, a turned page), never asked
    // for again, so a cached operation only keeps a whole page's pixels alive after its use.
    vips_cache_set_max(0);
    return true;
}

}  // namespace

bool started() {
    static const bool ready = start_library();  // initialised once, thread-safe
    return ready;
}

}  // namespace media::vips
