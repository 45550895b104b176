/*
 * Forwards the readiness check to the start-up code in media::vips.
 */
#include "vips_support.hpp"

#include "media/vips/start.hpp"

namespace media::ocr::detail {

bool vips_ready() { return media::vips::started(); }

}  // namespace media::ocr::detail
