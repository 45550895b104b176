#include "give_back.hpp"

#include <malloc.h>

namespace media::pdf {

namespace {

// Smaller buffers are left to the allocator: they cost little, and the next ones reuse them.
constexpr std::size_t kWorthGivingBack = std::size_t{1} << 20;

}  // namespace

void give_back(Bytes& bytes) {
    const bool large = bytes.capacity() >= kWorthGivingBack;
    Bytes().swap(bytes);
    if (large) (void)::malloc_trim(0);
}

}  // namespace media::pdf
