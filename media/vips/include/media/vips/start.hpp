#pragma once

namespace media::vips {

// Starts the image library once for the whole process; true when it is usable. Every module
// that uses the library calls this: two first starts racing on different threads corrupt the
// library's type registry. The library's operation cache is off from the start: nothing it has
// computed outlives the caller's own references.
bool started();

}  // namespace media::vips
