#include "media/vips/start.hpp"

#include <vips/vips.h>

namespace media::vips {

bool started() {
    static const bool ready = VIPS_INIT("pagewell") == 0;  // initialised once, thread-safe
    return ready;
}

}  // namespace media::vips
